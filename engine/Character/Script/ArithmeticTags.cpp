// Arithmetic tags: placeholders until the family lands; every tag fails
// (the empty value).
#include <stdexcept>

#include "Character/Script/Tag.h"

namespace kiv::tags {

std::u16string Remainder(const TTag&) { throw std::logic_error("not available"); }
std::u16string Multiply(const TTag&) { throw std::logic_error("not available"); }
std::u16string Add(const TTag&) { throw std::logic_error("not available"); }
std::u16string Subtract(const TTag&) { throw std::logic_error("not available"); }
std::u16string Divide(const TTag&) { throw std::logic_error("not available"); }
std::u16string IntDivide(const TTag&) { throw std::logic_error("not available"); }
std::u16string Power(const TTag&) { throw std::logic_error("not available"); }
std::u16string Abs(const TTag&) { throw std::logic_error("not available"); }
std::u16string ArcCos(const TTag&) { throw std::logic_error("not available"); }
std::u16string ArcSin(const TTag&) { throw std::logic_error("not available"); }
std::u16string ArcTan(const TTag&) { throw std::logic_error("not available"); }
std::u16string Cos(const TTag&) { throw std::logic_error("not available"); }
std::u16string Ceil(const TTag&) { throw std::logic_error("not available"); }
std::u16string Exp(const TTag&) { throw std::logic_error("not available"); }
std::u16string Floor(const TTag&) { throw std::logic_error("not available"); }
std::u16string Log(const TTag&) { throw std::logic_error("not available"); }
std::u16string Max(const TTag&) { throw std::logic_error("not available"); }
std::u16string Min(const TTag&) { throw std::logic_error("not available"); }
std::u16string Pi(const TTag&) { throw std::logic_error("not available"); }
std::u16string Round(const TTag&) { throw std::logic_error("not available"); }
std::u16string Sin(const TTag&) { throw std::logic_error("not available"); }
std::u16string Sqrt(const TTag&) { throw std::logic_error("not available"); }
std::u16string Sqr(const TTag&) { throw std::logic_error("not available"); }
std::u16string Trunc(const TTag&) { throw std::logic_error("not available"); }
std::u16string Tan(const TTag&) { throw std::logic_error("not available"); }

}  // namespace kiv::tags
