// External programs tags: placeholders until the family lands; every tag fails
// (the empty value).
#include <stdexcept>

#include "Character/Script/Tag.h"

namespace kiv::tags {

std::u16string AllowExecute(const TTag&) { throw std::logic_error("not available"); }
std::u16string EndEntrust(const TTag&) { throw std::logic_error("not available"); }
std::u16string Entrust(const TTag&) { throw std::logic_error("not available"); }
std::u16string Result(const TTag&) { throw std::logic_error("not available"); }
std::u16string Shell(const TTag&) { throw std::logic_error("not available"); }

}  // namespace kiv::tags
