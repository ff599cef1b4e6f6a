// Text handed between the module and its JavaScript wrapper: UTF-16 code
// units in blocks of the module's heap. JavaScript strings are UTF-16, so
// nothing is lost or reinterpreted on the way; the code page 932 side of
// every text is the engine's own (TextExports.cpp).
#pragma once

#include <cstdint>
#include <string>

namespace kiv::wasm {

// The text of Length units at Units (nothing when Units is nil).
std::u16string TakeUnits(const char16_t* Units, int32_t Length);

// A malloc'ed copy of Text for the wrapper, which frees it; its length in
// units goes into *Length.
char16_t* GiveUnits(const std::u16string& Text, int32_t* Length);

}  // namespace kiv::wasm
