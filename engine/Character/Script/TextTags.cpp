// Text and choice tags: line break, random choice and random numbers, parts
// of a text, its length, the position of one text in another, and turning
// brackets into tags.
//
// CHOICE and RANDOM reseed the process-wide generator from the clock right
// before they draw, so two of them drawn within one millisecond agree.
// RANDOMV with a negative range n gives -(a draw below -n), an integer from
// n + 1 to 0: the range is mirrored rather than refused, the generator's
// documented behaviour.
//
// Counts and positions are read as integer texts, from N for LEFT and RIGHT
// (full-width digits count) and from R for MID (they do not).
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "Character/Script/Tag.h"
#include "Utils/NumberText.h"
#include "Utils/Random.h"
#include "Utils/TextUtils.h"

namespace kiv::tags {
namespace {

// Count characters of t from the 1-based position start, the way MID cuts:
// a start below 1 counts as 1 (the count still runs from the first
// character), a start past the end or a negative count gives nothing.
std::u16string Cut(const std::u16string& t, int32_t start, int32_t count) {
  const int64_t first = std::max<int64_t>(start, 1);
  const int64_t length = static_cast<int64_t>(t.size());
  if (first > length || count <= 0) return {};
  const int64_t taken = std::min<int64_t>(count, length - first + 1);
  return t.substr(static_cast<size_t>(first - 1), static_cast<size_t>(taken));
}

// 1-based position of the first occurrence of a (not empty) in b, 0 when
// none. Knuth-Morris-Pratt, so hostile operands cannot make it quadratic.
size_t FindFirst(const std::u16string& a, const std::u16string& b) {
  std::vector<size_t> border(a.size() + 1, 0);
  for (size_t i = 1, k = 0; i < a.size(); ++i) {
    while (k > 0 && a[i] != a[k]) k = border[k];
    if (a[i] == a[k]) ++k;
    border[i + 1] = k;
  }
  for (size_t i = 0, k = 0; i < b.size(); ++i) {
    while (k > 0 && b[i] != a[k]) k = border[k];
    if (b[i] == a[k]) ++k;
    if (k == a.size()) return i + 2 - a.size();
  }
  return 0;
}

}  // namespace

std::u16string Br(const TTag&) { return u"\r\n"; }

std::u16string Choice(const TTag& tag) {
  Randomize();
  const std::u16string s = From(tag.R, 7);
  return GetField(s, u'|', RandomInt(CountFields(s, u'|')));
}

std::u16string Random(const TTag& tag) {
  Randomize();
  const int32_t n = TextToInteger(From(tag.N, 9));
  switch (tag.N[6]) {
    case u'B':
      return BooleanToText(n > RandomInt(100));
    case u'V':
      return RealToText(RandomInt(n));
    default:
      return {};
  }
}

std::u16string Left(const TTag& tag) {
  const int32_t n = TextToInteger(Sub(tag.N, 5, tag.P - 1));
  return Cut(From(tag.R, tag.P + 1), 1, n);
}

std::u16string Right(const TTag& tag) {
  const int32_t n = TextToInteger(Sub(tag.N, 6, tag.P - 1));
  const std::u16string t = From(tag.R, tag.P + 1);
  if (n <= 0) return {};
  return t.substr(t.size() - std::min<size_t>(static_cast<size_t>(n), t.size()));
}

std::u16string Mid(const TTag& tag) {
  const std::u16string s = From(tag.R, 4);
  const int32_t start = TextToInteger(GetField(s, u'|', 0));
  if (CountFields(NormalizeText(s), u'|') == 2) {
    return Cut(GetField(s, u'|', 1), start, std::numeric_limits<int32_t>::max());
  }
  const int32_t count = TextToInteger(GetField(s, u'|', 1));
  return Cut(GetField(s, u'|', 2), start, count);
}

std::u16string Length(const TTag& tag) {
  return IntegerToText(static_cast<int64_t>(From(tag.N, 8).size()));
}

std::u16string Pos(const TTag& tag) {
  const std::u16string a = Sub(tag.N, 4, tag.P - 1);
  if (a.empty()) return u"0";
  return IntegerToText(static_cast<int64_t>(FindFirst(a, From(tag.N, tag.P + 1))));
}

std::u16string Scriptize(const TTag& tag) {
  std::u16string t = From(tag.R, 11);
  std::replace(t.begin(), t.end(), u'[', u'{');
  std::replace(t.begin(), t.end(), u']', u'}');
  return t;
}

}  // namespace kiv::tags
