// The Windows API as the platform layer's Windows side uses it, and the
// bridge from engine text to the API's wide-character functions. Only files
// of the platform layer include this header.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// platform/Path.h has a DeleteFile of its own.
#undef DeleteFile

#include <string>
#include <string_view>

namespace kiv::platform::win {

// Engine text as the API takes it: wchar_t is UTF-16 on Windows.
inline std::wstring Wide(std::u16string_view text) {
  return std::wstring(text.begin(), text.end());
}

// A path for the API: "/" becomes "\".
inline std::wstring WidePath(std::u16string_view path) {
  std::wstring wide = Wide(path);
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  return wide;
}

// True from the moment the library learns that the process is ending (its
// DLL_PROCESS_DETACH at process exit): every other thread is gone by then.
bool ProcessExiting();

}  // namespace kiv::platform::win
