// Date, time and user profile tags: placeholders until the family lands; every tag fails
// (the empty value).
#include <stdexcept>

#include "Character/Script/Tag.h"

namespace kiv::tags {

std::u16string Date(const TTag&) { throw std::logic_error("not available"); }
std::u16string Time(const TTag&) { throw std::logic_error("not available"); }
std::u16string Now(const TTag&) { throw std::logic_error("not available"); }
std::u16string Year(const TTag&) { throw std::logic_error("not available"); }
std::u16string Month(const TTag&) { throw std::logic_error("not available"); }
std::u16string Day(const TTag&) { throw std::logic_error("not available"); }
std::u16string Hour(const TTag&) { throw std::logic_error("not available"); }
std::u16string Minute(const TTag&) { throw std::logic_error("not available"); }
std::u16string Second(const TTag&) { throw std::logic_error("not available"); }
std::u16string Youbi(const TTag&) { throw std::logic_error("not available"); }
std::u16string Work(const TTag&) { throw std::logic_error("not available"); }
std::u16string DateDiff(const TTag&) { throw std::logic_error("not available"); }
std::u16string Myoji(const TTag&) { throw std::logic_error("not available"); }
std::u16string Namae(const TTag&) { throw std::logic_error("not available"); }
std::u16string FullName(const TTag&) { throw std::logic_error("not available"); }
std::u16string Hn(const TTag&) { throw std::logic_error("not available"); }
std::u16string NickName(const TTag&) { throw std::logic_error("not available"); }
std::u16string Sex(const TTag&) { throw std::logic_error("not available"); }
std::u16string Birthday(const TTag&) { throw std::logic_error("not available"); }
std::u16string OperateMessage(const TTag&) { throw std::logic_error("not available"); }
std::u16string Prev(const TTag&) { throw std::logic_error("not available"); }
std::u16string PrevAnswer(const TTag&) { throw std::logic_error("not available"); }
std::u16string Turn(const TTag&) { throw std::logic_error("not available"); }

}  // namespace kiv::tags
