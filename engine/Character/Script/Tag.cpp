// Cutting tag texts by the 1-based, inclusive positions in which the keyword
// families are written. Out-of-range positions are clamped rather than
// reported, so that a short tag simply yields a short (or empty) part and a
// comparison with a keyword fails quietly. RunTag gives every failure of a
// handler one type.
#include "Character/Script/Tag.h"

#include <algorithm>

#include "Errors.h"

namespace kiv {

std::u16string Sub(const std::u16string& s, int a, int b) {
  const int length = static_cast<int>(s.size());
  a = std::max(a, 1);
  b = std::min(b, length);
  if (b < a) return {};
  return s.substr(static_cast<size_t>(a - 1), static_cast<size_t>(b - a + 1));
}

std::u16string From(const std::u16string& s, int a) {
  return Sub(s, a, static_cast<int>(s.size()));
}

std::u16string RunTag(TTagHandler Handler, const TTag& Tag) {
  try {
    return Handler(Tag);
  } catch (const EConvertError& e) {
    throw ETessalTagFailure(e.what());
  }
}

}  // namespace kiv
