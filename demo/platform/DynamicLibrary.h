// Loading a shared library at run time and finding a symbol in it: the one
// place where the host meets the operating system's loader (dlopen/dlsym on
// POSIX, LoadLibraryA/GetProcAddress on Windows), so the rest of the host
// builds unchanged for both.
#pragma once

#include <string>

namespace kivdemo::platform {

// The file name of the engine library on this platform. The window shows it
// wherever it names the library.
#if defined(_WIN32)
inline constexpr const char kLibraryFileName[] = "kiv.dll";
#elif defined(__APPLE__)
inline constexpr const char kLibraryFileName[] = "libkiv.dylib";
#else
inline constexpr const char kLibraryFileName[] = "libkiv.so";
#endif

// An opaque handle of a loaded library; nullptr is "not loaded".
using LibraryHandle = void*;

// Loads the library. `fileName` is in the encoding of the system's file
// names (UTF-8 on Linux, the ANSI code page on Windows). A name without a
// folder is looked up the platform's way (the loader's search path; on
// Windows the executable's folder first); a path is taken as it is.
// Returns nullptr when the library cannot be loaded. All symbols are bound at
// once and none is made visible to libraries loaded later.
LibraryHandle OpenLibrary(const std::string& fileName) noexcept;

// The address of the exported symbol `name`, or nullptr when the library
// has none (or `library` is nullptr).
void* FindSymbol(LibraryHandle library, const char* name) noexcept;

// Unloads a library from OpenLibrary; nullptr is ignored.
void CloseLibrary(LibraryHandle library) noexcept;

}  // namespace kivdemo::platform
