// Date, time and user-profile tags: values that an answer cannot compute from
// its own text. None of them changes the character; every one reads N only.
//
// The date and time tags format the instant that the expansion read once when
// it started (TTag::Now), so every tag of one expansion shows the same moment.
// The separators are "/" and ":" whatever the host's locale says.
//
// Choices made here:
// - WORK when the clock was set back behind the load time: the elapsed time is
//   taken as 0, so the tag shows 0 until the clock passes the load time again.
//   A negative "minutes since loading" has no meaning for an answer.
// - DATEDIFF reads its operands with TextToDateTime (DateTime.h), which
//   accepts "yyyy/mm/dd", "yyyy/mm/dd hh:nn:ss" and a few looser forms, and a
//   time alone such as the TIME tag writes, taken on 1899-12-30. The
//   difference is rounded to whole milliseconds (the precision of every
//   date-time value in the engine) before it is cut to whole units, so that
//   the rounding error of the double values cannot turn exactly one second
//   into 0 seconds.
// - DATEDIFF measures the true duration between dates before 1899-12-30 too,
//   where the plain difference of the stored values would run the time of
//   day backwards (1899-12-29 00:00 to 06:00 is 6 hours, not -6).
#include <cmath>
#include <cstdint>

#include "Character/Script/CharacterState.h"
#include "Character/Script/Tag.h"
#include "Utils/DateTime.h"
#include "Utils/NumberText.h"
#include "Utils/TextUtils.h"

namespace kiv::tags {
namespace {

constexpr int64_t MsPerDay = 86'400'000;

const char16_t* const WeekdayNames[7] = {u"日曜", u"月曜", u"火曜", u"水曜",
                                         u"木曜", u"金曜", u"土曜"};

// The difference b - a of two date-time values in whole milliseconds, as a
// true duration also for values before 1899-12-30 (see DaysSinceEpoch).
int64_t MillisecondsBetween(double a, double b) {
  long double days = DaysSinceEpoch(b) - DaysSinceEpoch(a);
  return std::llroundl(days * MsPerDay);
}

// The length of one DATEDIFF unit in milliseconds; 0 for an unknown letter.
int64_t UnitLength(char16_t letter) {
  switch (letter) {
    case u'D':
      return MsPerDay;
    case u'H':
      return 3'600'000;
    case u'N':
      return 60'000;
    case u'S':
      return 1'000;
    default:
      return 0;
  }
}

std::u16string FormatNow(const TTag& tag, const char16_t* pattern) {
  return FormatDateTime(pattern, tag.Now);
}

}  // namespace

std::u16string Date(const TTag& tag) { return FormatNow(tag, u"yyyy/mm/dd"); }
std::u16string Time(const TTag& tag) { return FormatNow(tag, u"hh:nn:ss"); }
std::u16string Now(const TTag& tag) { return FormatNow(tag, u"yyyy/mm/dd hh:nn:ss"); }
std::u16string Year(const TTag& tag) { return FormatNow(tag, u"yyyy"); }
std::u16string Month(const TTag& tag) { return FormatNow(tag, u"m"); }
std::u16string Day(const TTag& tag) { return FormatNow(tag, u"d"); }
std::u16string Hour(const TTag& tag) { return FormatNow(tag, u"h"); }
std::u16string Minute(const TTag& tag) { return FormatNow(tag, u"n"); }
std::u16string Second(const TTag& tag) { return FormatNow(tag, u"s"); }

std::u16string Youbi(const TTag& tag) { return WeekdayNames[DayOfWeek(tag.Now)]; }

// Only the minutes component of the time since loading: 65 minutes give 5.
std::u16string Work(const TTag& tag) {
  int64_t elapsed = MillisecondsBetween(tag.Character.FLoadTime, tag.Now);
  if (elapsed < 0) elapsed = 0;
  return IntegerToText(elapsed / 60'000 % 60);
}

// DATEDIFF<unit><first>|<second>: whole units from the first date-time to the
// second, truncated toward zero.
std::u16string DateDiff(const TTag& tag) {
  char16_t unit = tag.L >= 9 ? tag.N[8] : u'\0';
  double first = TextToDateTime(Sub(tag.N, 10, tag.P - 1));
  double second = TextToDateTime(From(tag.N, tag.P + 1));
  int64_t length = UnitLength(unit);
  if (length == 0) return {};
  return IntegerToText(MillisecondsBetween(first, second) / length);
}

std::u16string Myoji(const TTag& tag) { return tag.Character.FUser.Myoji; }
std::u16string Namae(const TTag& tag) { return tag.Character.FUser.Namae; }
std::u16string FullName(const TTag& tag) {
  return tag.Character.FUser.Myoji + tag.Character.FUser.Namae;
}
std::u16string Hn(const TTag& tag) { return tag.Character.FUser.HandleName; }
std::u16string NickName(const TTag& tag) { return tag.Character.FUser.NickName; }
std::u16string Sex(const TTag& tag) { return BooleanToText(tag.Character.FUser.Male); }
std::u16string Birthday(const TTag& tag) {
  return FormatDateTime(u"yyyy/mm/dd", tag.Character.FUser.Birthday);
}

std::u16string OperateMessage(const TTag& tag) { return tag.Character.FOperateMessage; }
std::u16string Prev(const TTag& tag) { return tag.Character.FLastInput; }
std::u16string PrevAnswer(const TTag& tag) { return tag.Character.FPrevAnswer; }
std::u16string Turn(const TTag& tag) { return IntegerToText(tag.Character.FTurn); }

}  // namespace kiv::tags
