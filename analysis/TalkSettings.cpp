// The settings of a conversation; see TalkSettings.h.
#include "TalkSettings.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "Character/DataSets.h"
#include "Failure.h"
#include "Text.h"
#include "Utils/DateTime.h"

namespace kiv::analysis {

namespace {

// The birthday form the engine's "user.birthday" takes: yyyy/mm/dd with "/",
// "-" or "." (the same twice), naming a calendar date.
bool IsBirthday(const std::string& Text) {
  // The exact length is checked first, as the fixed positions below rely on it.
  if (Text.size() != 10) return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!std::isdigit(static_cast<unsigned char>(Text[i]))) return false;
  }
  const char sep = Text[4];
  if ((sep != '/' && sep != '-' && sep != '.') || Text[7] != sep) return false;
  kiv::TDateParts parts;
  parts.Year = std::stoi(Text.substr(0, 4));
  parts.Month = std::stoi(Text.substr(5, 2));
  parts.Day = std::stoi(Text.substr(8, 2));
  // Called only for its refusal of dates the calendar lacks, such as 2023/02/30; the value is not
  // used.
  try {
    kiv::EncodeDateTime(parts);
  } catch (...) {
    return false;
  }
  return parts.Year >= 1;
}

}  // namespace

// A new option needs its name here as well as a branch in ReadTalkSettings, which refuses names
// that are not listed, and a line in SettingsAsOptions to reach a transcript.
const std::vector<std::string>& TalkOptionNames() {
  static const std::vector<std::string> kNames = {
      "handle",   "nickname",      "family-name", "given-name", "male", "female",
      "birthday", "allow-execute", "flags",       "seed",       "now",  "keep-remnants"};
  return kNames;
}

std::optional<int32_t> ParseFlags(const std::string& Text) {
  int32_t number = 0;
  const auto [end, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), number);
  // Text that is a number to its end is settled here, so "300" is refused and not tried as a name.
  // "3+a" stops at the plus and goes on to the names, where "3" is refused.
  if (ec == std::errc() && end == Text.data() + Text.size()) {
    if (number < 0 || number > 255) return std::nullopt;
    return number;
  }
  // The names are joined by a bitwise or, so a repeated one changes nothing: "control,B" gives
  // 0x03 | 0x30 = 51.
  int32_t flags = 0;
  size_t start = 0;
  // Runs once more when start equals the size, so an empty text or the end of "a+" yields an empty
  // name, which matches no set and refuses the whole text.
  while (start <= Text.size()) {
    size_t stop = Text.find_first_of("+,", start);
    if (stop == std::string::npos) stop = Text.size();
    std::string name = Text.substr(start, stop - start);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "all") {
      flags |= 255;
    } else if (name == "control") {
      flags |= 0x03;
    } else if (name == "a") {
      flags |= 0x0C;
    } else if (name == "b") {
      flags |= 0x30;
    } else if (name == "c") {
      flags |= 0xC0;
    } else {
      int bit = -1;
      for (const kiv::TDataSetRow& row : kiv::kDataSets) {
        if (name == row.Name) bit = row.Set;
      }
      if (bit < 0) return std::nullopt;
      flags |= 1 << bit;
    }
    start = stop + 1;
  }
  return flags;
}

// Lists the set names in table order with the number behind them, as in "data01+data02 (3)"; 0
// gives "none (0)". ParseFlags does not take this form back.
std::string FlagsText(int32_t Flags) {
  if (Flags == 255) return "all (255)";
  std::string names;
  for (const kiv::TDataSetRow& row : kiv::kDataSets) {
    if ((Flags & (1 << row.Set)) != 0) names += (names.empty() ? "" : "+") + std::string(row.Name);
  }
  return (names.empty() ? "none" : names) + " (" + std::to_string(Flags) + ")";
}

std::optional<double> ParseNow(const std::string& Text) {
  double value = 0;
  // Ten characters make the shortest full date. A long time of day can pass this, so the next
  // check wants the year's separator at index 4.
  if (Text.size() < 10 || !kiv::TryTextToDateTime(FromUtf8(Text), value)) return std::nullopt;
  if (Text.find('/') != 4 && Text.find('-') != 4) return std::nullopt;  // a time alone
  return value;
}

std::string NowText(double Value) {
  // Whole seconds are written, so a fraction of a second in Value is lost when the text is read
  // again.
  return ToUtf8(kiv::FormatDateTime(u"yyyy/mm/dd hh:nn:ss", Value));
}

// Takes the options in order, so when one is given twice the later value wins. The male and female
// switches are only noted in the loop and settled after it, which finds the conflict in either
// order.
TTalkSettings ReadTalkSettings(const TOptionList& Options) {
  TTalkSettings s;
  bool male = false, female = false;
  for (const auto& [name, value] : Options) {
    const std::vector<std::string>& names = TalkOptionNames();
    if (std::find(names.begin(), names.end(), name) == names.end()) {
      throw TFailure("unknown option --" + name);
    }
    if (name == "handle") s.Handle = FromUtf8(value);
    if (name == "nickname") s.Nickname = FromUtf8(value);
    if (name == "family-name") s.FamilyName = FromUtf8(value);
    if (name == "given-name") s.GivenName = FromUtf8(value);
    if (name == "male") male = true;
    if (name == "female") female = true;
    if (name == "birthday") {
      if (!IsBirthday(value)) {
        throw TFailure("--birthday \"" + value + "\" is not a date in the form yyyy/mm/dd");
      }
      s.Birthday = FromUtf8(value);
    }
    if (name == "allow-execute") s.AllowExecute = true;
    if (name == "flags") {
      const auto flags = ParseFlags(value);
      if (!flags) {
        throw TFailure("--flags \"" + value +
                       "\" is neither a number 0-255 nor data-set names (all, control, a, b, c, "
                       "data01 ... datac2)");
      }
      s.Flags = *flags;
    }
    if (name == "seed") {
      uint32_t seed = 0;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seed);
      // The bound matches the modulus the session applies to the seed. Checking the end refuses
      // trailing characters, as in "12x".
      if (ec != std::errc() || end != value.data() + value.size() || seed >= 86'400'000) {
        throw TFailure("--seed \"" + value + "\" is not a whole number from 0 to 86399999");
      }
      s.Seed = seed;
    }
    if (name == "now") {
      s.Now = ParseNow(value);
      if (!s.Now) {
        throw TFailure("--now \"" + value +
                       "\" is not a date and time in the form \"yyyy/mm/dd hh:nn[:ss]\"");
      }
    }
    if (name == "keep-remnants") s.KeepRemnants = true;
  }
  if (male && female) throw TFailure("--male and --female exclude each other");
  // Both cannot be true here, so female alone stores false; with neither, Male stays unset.
  if (male || female) s.Male = male;
  return s;
}

TOptionList SettingsAsOptions(const TTalkSettings& s) {
  TOptionList out;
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
  // Written even at the default of 255, unlike the switches, which appear only when they are on.
  out.emplace_back("flags", std::to_string(s.Flags));
  if (s.Seed) out.emplace_back("seed", std::to_string(*s.Seed));
  if (s.Now) out.emplace_back("now", NowText(*s.Now));
  if (s.KeepRemnants) out.emplace_back("keep-remnants", "");
  return out;
}

}  // namespace kiv::analysis
