// The demonstration window's platform files on Windows: its code page 932
// conversion (MultiByteToWideChar and WideCharToMultiByte) gives what the
// engine's tables give for every single byte, every two-byte sequence and
// every UTF-16 unit; its loader finds the six exports of kiv.dll; its blocks
// are GlobalAlloc blocks of at least one byte.
// Usage: kiv_demo_platform PATH-OF-KIV.DLL
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <string>

#include "demo/platform/CodePage.h"
#include "demo/platform/DynamicLibrary.h"
#include "demo/platform/Memory.h"
#include "platform/CodePage.h"

namespace {

// These count calls of Expect, and a whole TAgreement makes just one such call.
int gPassed = 0;
int gFailed = 0;

void Expect(bool ok, const char* what) {
  (ok ? gPassed : gFailed) += 1;
  if (!ok) std::printf("FAILED: %s\n", what);
}

// Counts the inputs on which the demo and the engine differ, showing the
// first few.
class TAgreement {
 public:
  explicit TAgreement(const char* name) : FName(name) {}
  // The verdict falls when the object goes out of scope, so the object must outlive its loop, and
  // the braces below make each group report before the next.
  ~TAgreement() {
    std::printf("%-44s %d different\n", FName, FDifferent);
    Expect(FDifferent == 0, FName);
  }
  void Check(bool same, unsigned input) {
    // The short circuit leaves FDifferent alone when the results agree. Every difference is
    // counted, but only the first ten are printed.
    if (!same && ++FDifferent <= 10) std::printf("  %s: input %04X differs\n", FName, input);
  }

 private:
  const char* FName;
  int FDifferent = 0;
};

void CodePageAgreesWithTheEngine() {
  namespace demo = kivdemo::platform;
  namespace engine = kiv::platform;
  {
    TAgreement agreement("demo and engine: single bytes");
    for (unsigned b = 0; b < 256; ++b) {
      const std::string bytes(1, static_cast<char>(b));
      agreement.Check(demo::AnsiToUnicode(bytes) == engine::AnsiToUnicode(bytes), b);
    }
  }
  {
    TAgreement agreement("demo and engine: two bytes");
    for (unsigned lead = 0x80; lead < 0x100; ++lead) {
      for (unsigned trail = 0; trail < 256; ++trail) {
        const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
        agreement.Check(demo::AnsiToUnicode(bytes) == engine::AnsiToUnicode(bytes),
                        lead << 8 | trail);
      }
    }
  }
  TAgreement agreement("demo and engine: UTF-16 units");
  for (unsigned unit = 0; unit < 0x10000; ++unit) {
    const std::u16string text(1, static_cast<char16_t>(unit));
    agreement.Check(demo::UnicodeToAnsi(text) == engine::UnicodeToAnsi(text), unit);
  }
}

void LoaderFindsTheExports(const char* dll) {
  namespace demo = kivdemo::platform;
  demo::LibraryHandle library = demo::OpenLibrary(dll);
  // A failed load does not end the function: the lookups then run on a null handle, which should
  // find nothing, so each export is reported as failed too.
  Expect(library != nullptr, "OpenLibrary loads kiv.dll");
  for (const char* name :
       {"LoadCharacter", "UnloadCharacter", "Think", "ExpandTags", "GetProperty", "SetProperty"}) {
    Expect(demo::FindSymbol(library, name) != nullptr, name);
  }
  // The lookups have to come before CloseLibrary, while the handle is still valid.
  Expect(demo::FindSymbol(library, "NoSuchExport") == nullptr, "an unknown name finds nothing");
  Expect(demo::FindSymbol(nullptr, "Think") == nullptr, "no library finds nothing");
  demo::CloseLibrary(library);
  // There is no result to check; the run only has to survive closing a null handle.
  demo::CloseLibrary(nullptr);
  Expect(demo::OpenLibrary("no-such-library.dll") == nullptr, "a missing library is not loaded");
}

void BlocksAreGlobalMemory() {
  namespace demo = kivdemo::platform;
  void* empty = demo::AllocBlock(0);
  // The pointer can serve as the handle because a fixed global block has the same value for both.
  // GlobalSize may report more than was asked for, hence >= and not ==.
  Expect(empty != nullptr && GlobalSize(static_cast<HGLOBAL>(empty)) >= 1,
         "a block of no bytes still holds its NUL");
  void* block = demo::AllocBlock(100);
  Expect(block != nullptr && GlobalSize(static_cast<HGLOBAL>(block)) >= 100,
         "a block is a GlobalAlloc block of its size");
  demo::FreeBlock(empty);
  demo::FreeBlock(block);
  // Freeing null must do nothing, and getting past this call is the whole test.
  demo::FreeBlock(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  // Exit code 2 marks a wrong call, which keeps it apart from 1 for failed checks.
  if (argc != 2) {
    std::printf("usage: kiv_demo_platform PATH-OF-KIV.DLL\n");
    return 2;
  }
  CodePageAgreesWithTheEngine();
  LoaderFindsTheExports(argv[1]);
  BlocksAreGlobalMemory();
  std::printf("%d passed, %d failed\n", gPassed, gFailed);
  return gFailed == 0 ? 0 : 1;
}
