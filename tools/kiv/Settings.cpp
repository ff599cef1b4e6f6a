// The settings of a conversation; see Settings.h.
#include "Settings.h"

#include <cctype>
#include <charconv>

#include "Text.h"
#include "Utils/DateTime.h"

namespace kivtool {

namespace {

// Reads the options of a conversation into TTalkSettings and writes such settings back as options.
// ReadTalkSettings takes the values from the parsed arguments, has IsBirthday, ParseFlags and
// ParseNow judge theirs, and throws a TUsageError at the first bad one. SettingsAsOptions goes the
// other way, leaving out what is unset but always giving the flags. ParseFlags and FlagsText share
// the table below, where a name's index is its bit number, so reordering it changes what a flags
// value means.
constexpr const char* kSetNames[] = {"data01", "data02", "dataa1", "dataa2",
                                     "datab1", "datab2", "datac1", "datac2"};

// The birthday form the engine's "user.birthday" takes: yyyy/mm/dd with "/",
// "-" or "." (the same twice), naming a calendar date.
bool IsBirthday(const std::string& Text) {
  if (Text.size() != 10) return false;
  // Indexes 4 and 7 are left for the separators. With digits proved everywhere else, the std::stoi
  // calls below cannot throw, which matters as they stand outside the try.
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!std::isdigit(static_cast<unsigned char>(Text[i]))) return false;
  }
  const char sep = Text[4];
  if ((sep != '/' && sep != '-' && sep != '.') || Text[7] != sep) return false;
  kiv::TDateParts parts;
  parts.Year = std::stoi(Text.substr(0, 4));
  parts.Month = std::stoi(Text.substr(5, 2));
  parts.Day = std::stoi(Text.substr(8, 2));
  try {
    // Called only for its refusal: the result is dropped, and any throw means the parts name no
    // date.
    kiv::EncodeDateTime(parts);
  } catch (...) {
    return false;
  }
  // Refuses year 0000 even where the encoding accepts it.
  return parts.Year >= 1;
}

}  // namespace

// An empty second field marks an option without a value. The names have to match the strings
// ReadTalkSettings asks for.
std::vector<TOptionSpec> TalkOptions() {
  return {
      {"handle", "NAME", "the user's handle name (user.handlename); default: not sent (empty)"},
      {"nickname", "NAME", "the user's nickname (user.nickname); default: not sent (empty)"},
      {"family-name", "NAME", "the user's family name (user.myoji); default: not sent (empty)"},
      {"given-name", "NAME", "the user's given name (user.namae); default: not sent (empty)"},
      {"male", "", "the user is male (user.sex true); default: not sent (false)"},
      {"female", "", "the user is female (user.sex false); default: not sent (false)"},
      {"birthday", "YYYY/MM/DD",
       "the user's birthday (user.birthday); a value that is no date is an error;\n"
       "default: not sent (1899/12/30)"},
      {"allow-execute", "",
       "let the character run external programs (SHELL:, ENTRUST); default: off"},
      {"flags", "FLAGS",
       "data sets Think may use: 0-255, or all, control, a, b, c, data01 ... datac2\n"
       "joined with + (for example control+b); default: all (255)"},
      {"seed", "N",
       "fix the random draws (0-86399999): turn k reseeds with N+k, so a run can\n"
       "be repeated; default: the clock"},
      {"now", "\"YYYY/MM/DD HH:NN[:SS]\"",
       "fix the local clock (dates, times, the weekday) at this instant; default: the\n"
       "real clock"},
      {"keep-remnants", "",
       "show answers with their tag remnants ({...}); default: remnants removed"},
  };
}

std::optional<int32_t> ParseFlags(const std::string& Text) {
  int32_t number = 0;
  const auto [end, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), number);
  // Text counts as a number only when all of it was read: "300" is refused here for its range,
  // while "12a" goes on to the names and fails there.
  if (ec == std::errc() && end == Text.data() + Text.size()) {
    if (number < 0 || number > 255) return std::nullopt;
    return number;
  }
  int32_t flags = 0;
  size_t start = 0;
  // The <= gives an empty name its own pass, so "" and "a+" are refused; after the last name start
  // is size + 1 and the loop ends.
  while (start <= Text.size()) {
    size_t stop = Text.find_first_of("+,", start);
    if (stop == std::string::npos) stop = Text.size();
    std::string name = Text.substr(start, stop - start);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "all") {
      flags |= 255;
    } else if (name == "control") {
      // Group names set two bits each, and names combine by OR, so repeats change nothing:
      // "control+b" is 0x03 | 0x30 = 51.
      flags |= 0x03;
    } else if (name == "a") {
      flags |= 0x0C;
    } else if (name == "b") {
      flags |= 0x30;
    } else if (name == "c") {
      flags |= 0xC0;
    } else {
      int bit = -1;
      for (int i = 0; i < 8; ++i) {
        if (name == kSetNames[i]) bit = i;
      }
      if (bit < 0) return std::nullopt;
      // "datab1" has index 4 and so adds 16.
      flags |= 1 << bit;
    }
    start = stop + 1;
  }
  return flags;
}

std::string FlagsText(int32_t Flags) {
  if (Flags == 255) return "all (255)";
  std::string names;
  // 51 becomes "data01+data02+datab1+datab2 (51)", and 0 becomes "none (0)".
  for (int i = 0; i < 8; ++i) {
    if ((Flags & (1 << i)) != 0) names += (names.empty() ? "" : "+") + std::string(kSetNames[i]);
  }
  return (names.empty() ? "none" : names) + " (" + std::to_string(Flags) + ")";
}

std::optional<double> ParseNow(const std::string& Text) {
  double value = 0;
  // Ten is the length of yyyy/mm/dd, so shorter text is refused before any parsing.
  if (Text.size() < 10 || !kiv::TryTextToDateTime(FromUtf8(Text), value)) return std::nullopt;
  if (Text.find('/') != 4 && Text.find('-') != 4) return std::nullopt;  // a time alone
  return value;
}

std::string NowText(double Value) {
  return ToUtf8(kiv::FormatDateTime(u"yyyy/mm/dd hh:nn:ss", Value));
}

TTalkSettings ReadTalkSettings(const TArgs& Args, const std::string& Command) {
  TTalkSettings s;
  // An absent option stays nullopt, which SettingsAsOptions later leaves out.
  const auto text = [&](const char* name) -> std::optional<std::u16string> {
    if (auto v = Args.Value(name)) return FromUtf8(*v);
    return std::nullopt;
  };
  s.Handle = text("handle");
  s.Nickname = text("nickname");
  s.FamilyName = text("family-name");
  s.GivenName = text("given-name");
  if (Args.Has("male") && Args.Has("female")) {
    throw TUsageError("kiv " + Command + ": --male and --female exclude each other");
  }
  // Male is assigned only when one of the two options is given; --female stores false, not an
  // unset value.
  if (Args.Has("male")) s.Male = true;
  if (Args.Has("female")) s.Male = false;
  if (auto b = Args.Value("birthday")) {
    if (!IsBirthday(*b)) {
      throw TUsageError("kiv " + Command + ": --birthday \"" + *b +
                        "\" is not a date in the form yyyy/mm/dd");
    }
    s.Birthday = FromUtf8(*b);
  }
  s.AllowExecute = Args.Has("allow-execute");
  if (auto f = Args.Value("flags")) {
    const auto flags = ParseFlags(*f);
    if (!flags) {
      throw TUsageError("kiv " + Command + ": --flags \"" + *f +
                        "\" is neither a number 0-255 nor data-set names (all, control, a, b, c, "
                        "data01 ... datac2)");
    }
    s.Flags = *flags;
  }
  if (auto n = Args.Value("seed")) {
    uint32_t seed = 0;
    const auto [end, ec] = std::from_chars(n->data(), n->data() + n->size(), seed);
    // The unsigned type refuses "-1", the end check "12x", and the bound keeps the seed within the
    // 86,400,000 milliseconds of a day.
    if (ec != std::errc() || end != n->data() + n->size() || seed >= 86'400'000) {
      throw TUsageError("kiv " + Command + ": --seed \"" + *n +
                        "\" is not a whole number from 0 to 86399999");
    }
    s.Seed = seed;
  }
  if (auto n = Args.Value("now")) {
    s.Now = ParseNow(*n);
    if (!s.Now) {
      throw TUsageError("kiv " + Command + ": --now \"" + *n +
                        "\" is not a date and time in the form \"yyyy/mm/dd hh:nn[:ss]\"");
    }
  }
  s.KeepRemnants = Args.Has("keep-remnants");
  return s;
}

std::vector<std::pair<std::string, std::string>> SettingsAsOptions(const TTalkSettings& s) {
  std::vector<std::pair<std::string, std::string>> out;
  const auto text = [&](const char* name, const std::optional<std::u16string>& v) {
    if (v) out.emplace_back(name, ToUtf8(*v));
  };
  text("handle", s.Handle);
  text("nickname", s.Nickname);
  text("family-name", s.FamilyName);
  text("given-name", s.GivenName);
  if (s.Male) out.emplace_back(*s.Male ? "male" : "female", "");
  text("birthday", s.Birthday);
  if (s.AllowExecute) out.emplace_back("allow-execute", "");
  // Written as a number, whatever names were given; ParseFlags reads it back through its numeric
  // branch.
  out.emplace_back("flags", std::to_string(s.Flags));
  if (s.Seed) out.emplace_back("seed", std::to_string(*s.Seed));
  if (s.Now) out.emplace_back("now", NowText(*s.Now));
  if (s.KeepRemnants) out.emplace_back("keep-remnants", "");
  return out;
}

}  // namespace kivtool
