/*
 * Turns the texts and flag bits a host passes into typed changes and readings of a character.
 * Reading and writing share one lookup for the profile texts, while booleans and the birthday are
 * parsed strictly before a field is touched, so a refused value leaves the character as it was. An
 * unknown key gives an empty optional or false rather than an exception.
 */
#include "Properties.h"

#include <cmath>

#include "Utils/DateTime.h"
#include "Utils/TextUtils.h"

namespace kiv {

namespace {

constexpr std::u16string_view kCharacterFilePrefix = u"characterfile.";

// The field behind one of the four user-profile texts, or nil.
template <typename Character, typename Text>
Text* UserText(Character& c, const std::u16string& Key) {
  // Templated on constness, so ReadProperty gets pointers to const and WriteProperty gets writable
  // ones from the same key list.
  if (Key == u"user.myoji") return &c.FUser.Myoji;
  if (Key == u"user.namae") return &c.FUser.Namae;
  if (Key == u"user.handlename") return &c.FUser.HandleName;
  if (Key == u"user.nickname") return &c.FUser.NickName;
  return nullptr;
}

// "true" -> true, "false" -> false, anything else -> nothing.
std::optional<bool> ExactBoolean(const std::u16string& Value) {
  if (Value == u"true") return true;
  if (Value == u"false") return false;
  return std::nullopt;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A calendar date from yyyy/mm/dd (or with "-" or "." twice as separator).
std::optional<double> ParseBirthday(const std::u16string& Value) {
  if (Value.size() != 10) return std::nullopt;
  char16_t sep = Value[4];
  // Both separators must be the same character: 2001-02-03 passes, 2001-02/03 does not.
  if ((sep != u'/' && sep != u'-' && sep != u'.') || Value[7] != sep) return std::nullopt;
  // Checks the eight digit places one by one, so a sign or a blank never reaches the date parser.
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!IsDigit(Value[i])) return std::nullopt;
  }
  std::u16string text = Value;
  text[4] = text[7] = u'/';
  double date = 0;
  // The shape test lets 2023/02/30 through; whether such a day exists is decided here, on the text
  // rewritten with slashes.
  if (!TryTextToDateTime(text, date)) return std::nullopt;
  return std::trunc(date);
}

std::optional<std::u16string> ReadCharacterFileKey(const TCharacter& Character,
                                                   const std::u16string& Key) {
  // A key shorter than the prefix simply compares unequal, so the substr below never starts past
  // the end of the key.
  if (Key.compare(0, kCharacterFilePrefix.size(), kCharacterFilePrefix) != 0) return std::nullopt;
  return Character.CharacterFile().ReadValue(Key.substr(kCharacterFilePrefix.size()));
}

}  // namespace

DataSetSelection MapDataSetFlags(int32_t Flags) {
  DataSetSelection selection;
  for (int i = 0; i < 8; ++i) {
    // Flags = 5 selects sets 0 and 2. Stopping at bit 7 also keeps the shift away from the sign
    // bit.
    if ((Flags & (1 << i)) != 0) selection.set(i);
  }
  return selection;
}

void SplitKeyValue(const std::u16string& Text, std::u16string& Key, std::u16string& Value) {
  // "a,b,c" gives the key "a" and the value "b,c"; a text starting with a comma gives an empty
  // key, which SetProperty answers with nil.
  std::size_t comma = Text.find(u',');
  if (comma == std::u16string::npos) {
    Key = Text;
    Value.clear();
  } else {
    Key = Text.substr(0, comma);
    Value = Text.substr(comma + 1);
  }
}

std::optional<std::u16string> ReadProperty(const TCharacter& Character, const std::u16string& Key) {
  if (Key.empty()) return std::nullopt;
  // Key[0] can be read because the empty key has already returned. The first letter only narrows
  // the choice; the full key is still compared in each branch.
  switch (Key[0]) {
    case u'a':
      if (Key == u"allowexecute") return LowerCaseAscii(BooleanToText(Character.FAllowExecute));
      break;
    case u'c':
      return ReadCharacterFileKey(Character, Key);
    case u'o':
      if (Key == u"operatemessage") return Character.FOperateMessage;
      break;
    case u'u':
      if (Key == u"user.birthday") return FormatDateTime(u"yyyy/mm/dd", Character.FUser.Birthday);
      if (auto* text = UserText<const TCharacter, const std::u16string>(Character, Key)) {
        return *text;
      }
      break;
  }
  return std::nullopt;
}

bool WriteProperty(TCharacter& Character, const std::u16string& Key, const std::u16string& Value) {
  // Two boolean keys share one path; for "user.sex", true means male. Only the exact lower-case
  // words are taken, so "True" or "1" returns false with the field unchanged.
  if (Key == u"allowexecute" || Key == u"user.sex") {
    std::optional<bool> flag = ExactBoolean(Value);
    if (!flag) return false;
    (Key == u"allowexecute" ? Character.FAllowExecute : Character.FUser.Male) = *flag;
    return true;
  }
  if (Key == u"user.birthday") {
    std::optional<double> date = ParseBirthday(Value);
    if (!date) return false;
    Character.FUser.Birthday = *date;
    return true;
  }
  // The value passes through UserTextAsData before it is stored, so braces typed by a user are not
  // kept as tag syntax.
  if (auto* text = UserText<TCharacter, std::u16string>(Character, Key)) {
    *text = UserTextAsData(Value);
    return true;
  }
  return false;
}

}  // namespace kiv
