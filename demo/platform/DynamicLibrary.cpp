/*
 * Each function forwards to the system loader selected at compile time, and the handle is the
 * loader's own, held as a plain pointer. Addresses from FindSymbol must not be used once
 * CloseLibrary has released the library.
 */
#include "demo/platform/DynamicLibrary.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace kivdemo::platform {

#if defined(_WIN32)

LibraryHandle OpenLibrary(const std::string& fileName) noexcept {
  return reinterpret_cast<LibraryHandle>(LoadLibraryA(fileName.c_str()));
}

void* FindSymbol(LibraryHandle library, const char* name) noexcept {
  if (library == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(LibraryHandle library) noexcept {
  if (library != nullptr) FreeLibrary(static_cast<HMODULE>(library));
}

#else

LibraryHandle OpenLibrary(const std::string& fileName) noexcept {
  return dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* FindSymbol(LibraryHandle library, const char* name) noexcept {
  // Needed because a null handle can equal RTLD_DEFAULT, with which dlsym would search the whole
  // process.
  if (library == nullptr) return nullptr;
  return dlsym(library, name);
}

void CloseLibrary(LibraryHandle library) noexcept {
  if (library != nullptr) dlclose(library);
}

#endif

}  // namespace kivdemo::platform
