// A Windows host of kiv.dll, end to end through Windows' own APIs:
//   Host.exe <kiv.dll> <EntrustHelper.exe>
// It loads the library with LoadLibraryW, binds the six exports with
// GetProcAddress by name and by ordinal, and talks to a character in a folder
// with a Japanese name through GlobalAlloc(GMEM_FIXED) blocks of code page 932
// text, as the chat programs that use the engine do. It prints one line per
// check and closes with "N passed, N failed". A run that makes no progress
// for a minute ends at once with exit code 3 and the last check it passed
// (see Watchdog).
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h.
#include <shellapi.h>

#include <atomic>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The exports as a host declares them: the C calling convention (cdecl).
using TLoadCharacter = int32_t(__cdecl*)(void*, int32_t*);
using TUnloadCharacter = int32_t(__cdecl*)(int32_t);
using TThink = void*(__cdecl*)(int32_t, void*, int32_t*, int32_t);
using TTextCall = void*(__cdecl*)(int32_t, void*, int32_t*);

int gPassed = 0;
int gFailed = 0;

std::mutex gProgressLock;
ULONGLONG gLastProgress = GetTickCount64();
std::string gLastCheck = "(none)";

void Check(bool ok, const std::string& what) {
  (ok ? gPassed : gFailed) += 1;
  std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
  std::fflush(stdout);
  std::lock_guard<std::mutex> lock(gProgressLock);
  gLastProgress = GetTickCount64();
  gLastCheck = what;
}

// Ends a run that has stalled (no check for a minute: the longest wait between
// two checks is 20 s) with exit code 3, naming the last check. A stall
// otherwise shows only as the test runner's timeout, minutes later and
// without a word of where it stuck.
DWORD WINAPI Watchdog(void*) {
  constexpr ULONGLONG limit = 60000;
  for (;;) {
    Sleep(1000);
    std::lock_guard<std::mutex> lock(gProgressLock);
    if (GetTickCount64() - gLastProgress > limit) {
      std::printf("FAIL no progress for %llu s after the check \"%s\"\n", limit / 1000,
                  gLastCheck.c_str());
      std::fflush(stdout);
      TerminateProcess(GetCurrentProcess(), 3);
    }
  }
}

// Code page 932 bytes of wide text, by Windows' own conversion.
std::string Ansi(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(932, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(932, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), n, nullptr,
                      nullptr);
  return bytes;
}

// For the report: the bytes as the console shows them (UTF-8).
std::string Show(const std::optional<std::string>& bytes) {
  if (!bytes) return "(nil)";
  const int n =
      MultiByteToWideChar(932, 0, bytes->data(), static_cast<int>(bytes->size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(932, 0, bytes->data(), static_cast<int>(bytes->size()), wide.data(), n);
  const int m = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), n, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(m), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), n, utf8.data(), m, nullptr, nullptr);
  return "\"" + utf8 + "\"";
}

// An inbound block: GlobalAlloc(GMEM_FIXED) with the text and its NUL. The
// engine frees it.
void* Block(const std::string& bytes) {
  void* block = GlobalAlloc(GMEM_FIXED, bytes.size() + 1);
  std::memcpy(block, bytes.c_str(), bytes.size() + 1);
  return block;
}

std::optional<std::string> gLastSizeProblem;

// Takes an outbound block: its text, checked against the size variable and
// against the block's own size, then freed with GlobalFree.
std::optional<std::string> Take(void* block, int32_t size) {
  if (block == nullptr) return std::nullopt;
  std::string text(static_cast<const char*>(block));
  if (static_cast<int32_t>(text.size() + 1) != size || GlobalSize(block) != text.size() + 1) {
    gLastSizeProblem = text;
  }
  GlobalFree(block);
  return text;
}

template <typename F>
F Bind(HMODULE module, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

template <typename F>
F BindOrdinal(HMODULE module, int ordinal) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(
      GetProcAddress(module, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(ordinal)))));
}

// The library, loaded and bound; FreeLibrary when it goes.
class TEngine {
 public:
  explicit TEngine(const std::wstring& path) : FModule(LoadLibraryW(path.c_str())) {
    if (FModule == nullptr) return;
    FLoad = BindOrdinal<TLoadCharacter>(FModule, 6);
    FUnload = BindOrdinal<TUnloadCharacter>(FModule, 5);
    FThink = BindOrdinal<TThink>(FModule, 4);
    FExpand = BindOrdinal<TTextCall>(FModule, 3);
    FGet = BindOrdinal<TTextCall>(FModule, 2);
    FSet = BindOrdinal<TTextCall>(FModule, 1);
  }
  ~TEngine() { Free(); }

  bool Loaded() const { return FModule != nullptr; }
  HMODULE Module() const { return FModule; }
  void Free() {
    if (FModule != nullptr) FreeLibrary(FModule);
    FModule = nullptr;
  }

  int32_t Load(const std::wstring& path) {
    const std::string bytes = Ansi(path);
    int32_t size = static_cast<int32_t>(bytes.size() + 1);
    return FLoad(Block(bytes), &size);
  }
  int32_t Unload(int32_t id) { return FUnload(id); }
  std::optional<std::string> Think(int32_t id, const std::string& bytes, int32_t flags = 255) {
    int32_t size = static_cast<int32_t>(bytes.size() + 1);
    void* answer = FThink(id, Block(bytes), &size, flags);
    return Take(answer, size);
  }
  std::optional<std::string> Call(TTextCall f, int32_t id, const std::string& bytes) {
    int32_t size = static_cast<int32_t>(bytes.size() + 1);
    void* answer = f(id, Block(bytes), &size);
    return Take(answer, size);
  }
  std::optional<std::string> Expand(int32_t id, const std::wstring& text) {
    return Call(FExpand, id, Ansi(text));
  }
  std::optional<std::string> Get(int32_t id, const std::wstring& key) {
    return Call(FGet, id, Ansi(key));
  }
  std::optional<std::string> Set(int32_t id, const std::wstring& text) {
    return Call(FSet, id, Ansi(text));
  }

 private:
  HMODULE FModule;
  TLoadCharacter FLoad = nullptr;
  TUnloadCharacter FUnload = nullptr;
  TThink FThink = nullptr;
  TTextCall FExpand = nullptr;
  TTextCall FGet = nullptr;
  TTextCall FSet = nullptr;
};

void ExpectText(const std::optional<std::string>& got, const std::wstring& want,
                const std::string& what) {
  const std::string bytes = Ansi(want);
  Check(got && *got == bytes,
        what + ": " + Show(got) + (got && *got == bytes ? "" : " wanted " + Show(bytes)));
}

void WriteFileBytes(const fs::path& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  if (file != INVALID_HANDLE_VALUE) {
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
  }
}

std::string ReadFileBytes(const fs::path& path) {
  std::string bytes;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
  CloseHandle(file);
  return bytes;
}

void WriteLines(const fs::path& path, const std::vector<std::wstring>& lines) {
  std::string bytes;
  for (const std::wstring& line : lines) bytes += Ansi(line) + "\r\n";
  WriteFileBytes(path, bytes);
}

// The six exports bound by name are the six bound by ordinal.
void CheckBinding(const TEngine& engine) {
  const char* names[] = {"SetProperty", "GetProperty",     "ExpandTags",
                         "Think",       "UnloadCharacter", "LoadCharacter"};
  for (int ordinal = 1; ordinal <= 6; ++ordinal) {
    FARPROC byName = GetProcAddress(engine.Module(), names[ordinal - 1]);
    FARPROC byOrdinal =
        GetProcAddress(engine.Module(), reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(ordinal)));
    Check(byName != nullptr && byName == byOrdinal, std::string("export ") + names[ordinal - 1] +
                                                        " by name is ordinal " +
                                                        std::to_string(ordinal));
  }
  Check(GetProcAddress(engine.Module(), "_Think") == nullptr &&
            GetProcAddress(engine.Module(), reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(7))) ==
                nullptr,
        "no decorated names, no seventh export");
}

uint16_t ControlWord() {
  uint16_t word = 0;
  __asm__ __volatile__("fnstcw %0" : "=m"(word));
  return word;
}

void SetControlWord(uint16_t word) { __asm__ __volatile__("fldcw %0" : : "m"(word)); }

// A host at the x87 control word 027F (53-bit precision, the start value of
// programs built with Microsoft's compiler) gets the engine's own digits, and
// its word back after each call.
void CheckOwnControlWord(TEngine& engine, int32_t id) {
  const uint16_t own = ControlWord();
  SetControlWord(0x027F);
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"{/1|109}", L"0.0091743119266055"},
      {L"{SQRT:18}", L"4.24264068711929"},
  };
  for (const auto& [text, value] : cases) {
    const std::optional<std::string> got = engine.Expand(id, text);
    Check(ControlWord() == 0x027F, "the host's control word 027F is given back");
    ExpectText(got, value, "extended precision under the host's 027F");
  }
  SetControlWord(own);
}

// Waits until the entrusted program has ended, as a host would poll.
bool WaitForEntrust(TEngine& engine, int32_t id) {
  for (int i = 0; i < 200; ++i) {
    if (engine.Expand(id, L"{ENDENTRUST}") == Ansi(L"True")) return true;
    Sleep(100);
  }
  return false;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc < 3) {
    std::fprintf(stderr, "usage: Host.exe <kiv.dll> <EntrustHelper.exe>\n");
    return 2;
  }
  CloseHandle(CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr));
  const std::wstring dll = fs::absolute(argv[1]).wstring();
  const fs::path helper = fs::absolute(argv[2]);

  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const fs::path root = fs::path(temp) / (L"kiv-host-" + std::to_wstring(GetCurrentProcessId()));
  const fs::path folder = root / L"キャラ集";  // a folder with a Japanese name
  fs::create_directories(folder);
  const fs::path character = folder / L"アリス.chr";
  WriteLines(character,
             {L"version", L"210", L"name", L"アリス", L"datab2", L"b.txt", L"datac2", L"c.txt"});
  WriteLines(folder / L"b.txt", {L"こんにちは,やあ、{NICKNAME}", L"hello,hi"});
  WriteLines(folder / L"c.txt", {L"ふうん"});
  fs::copy_file(helper, folder / L"助手.exe", fs::copy_options::overwrite_existing);
  const fs::path variables = folder / L"アリス.tvs";
  const fs::path result = folder / L"Result.txt";

  {
    TEngine engine(dll);
    Check(engine.Loaded(), "LoadLibraryW kiv.dll");
    if (!engine.Loaded()) return 1;
    CheckBinding(engine);

    const int32_t id = engine.Load(character.wstring());
    Check(id == 1, "LoadCharacter from a Japanese path gives id 1: " + std::to_string(id));
    Check(engine.Load((folder / L"いない.chr").wstring()) == 0, "a missing file gives 0");
    Check(fs::exists(variables), "the variables file is made at load");

    ExpectText(engine.Set(id, L"user.nickname,ニック"), L"user.nickname,ニック", "SetProperty");
    ExpectText(engine.Get(id, L"user.nickname"), L"ニック", "GetProperty user.nickname");
    ExpectText(engine.Get(id, L"characterfile.name"), L"アリス", "GetProperty characterfile.name");
    ExpectText(engine.Get(id, L"allowexecute"), L"false", "execution is off at load");
    Check(!engine.Get(id, L"nokey").has_value(), "an unknown key gives nil");

    ExpectText(engine.Think(id, Ansi(L"こんにちは")), L"やあ、{NICKNAME}", "Think");
    ExpectText(engine.Think(id, "???"), L"ふうん", "Think falls back to data set C");
    ExpectText(engine.Expand(id, L"やあ、{NICKNAME}"), L"やあ、ニック", "ExpandTags");
    CheckOwnControlWord(engine, id);
    ExpectText(engine.Think(id, "\x80"), L"ふうん", "Think of the byte 0x80");
    ExpectText(engine.Expand(id, L"{PREV}"), L"\u0080", "0x80 comes back as itself");

    ExpectText(engine.Expand(id, L"{SHELL:readme.txt}"), L"False",
               "SHELL refused without permission");
    ExpectText(engine.Expand(id, L"{ENTRUST助手.exe|x}"), L"False",
               "ENTRUST refused without permission");
    Check(!fs::exists(result), "nothing ran");

    // Persistent slots, kept across the unloading of the library itself.
    engine.Expand(id, L"{COUNT50:2.5}{FLAG99:TRUE}{MEMO50:日本語}");
    engine.Free();
    Check(fs::exists(variables) && fs::file_size(variables) > 0,
          "FreeLibrary writes the variables file");
  }
  // A host whose C runtime uses a decimal comma: the engine's numbers keep
  // their point.
  const bool comma = std::setlocale(LC_ALL, "German_Germany.1252") != nullptr &&
                     *std::localeconv()->decimal_point == ',';
  {
    TEngine engine(dll);
    const int32_t id = engine.Load(character.wstring());
    Check(id == 1, "a loaded-again library starts at id 1: " + std::to_string(id));
    if (comma) {
      ExpectText(engine.Expand(id, L"{COUNT51:1.25}[{COUNT51}]"), L"{COUNT51:1.25}[1.25]",
                 "numbers under a decimal-comma locale");
    }
    ExpectText(engine.Expand(id, L"{COUNT50}/{FLAG99}/{MEMO50}"), L"2.5/True/日本語",
               "variables read back at the next load");

    // An entrusted program: started in the data folder with the result path.
    ExpectText(engine.Set(id, L"allowexecute,true"), L"allowexecute,true", "execution on");
    ExpectText(engine.Expand(id, L"{SHELL:setup.exe}"), L"False", "SHELL never opens an .exe");
    ExpectText(engine.Expand(id, L"{ENDENTRUST}"), L"False", "nothing has ended yet");
    ExpectText(engine.Expand(id, L"{ENTRUST助手.exe|一 two}"), L"True",
               "ENTRUST starts the program");
    Check(WaitForEntrust(engine, id), "ENDENTRUST reports the end");
    ExpectText(engine.Expand(id, L"{ENDENTRUST}"), L"False", "the end is reported once");
    ExpectText(engine.Expand(id, L"[{RESULT}]"), L"[結果 一 two]", "RESULT reads the first line");
    Check(!fs::exists(result), "RESULT deletes the result file");

    // A data folder with a blank, beside a program that names the start of
    // its path: the entrusted program is the folder and its name, whole.
    {
      const fs::path blank = root / L"ent dir";
      fs::create_directories(blank);
      fs::copy_file(helper, blank / L"ok.exe", fs::copy_options::overwrite_existing);
      fs::copy_file(helper, root / L"ent.exe", fs::copy_options::overwrite_existing);
      WriteLines(blank / L"c.txt", {L"ふうん"});
      WriteLines(blank / L"e.chr", {L"version", L"210", L"name", L"e", L"datac2", L"c.txt"});
      const int32_t inBlank = engine.Load((blank / L"e.chr").wstring());
      engine.Set(inBlank, L"allowexecute,true");
      ExpectText(engine.Expand(inBlank, L"{ENTRUSTok.exe|a}"), L"True",
                 "ENTRUST in a folder with a blank");
      Check(WaitForEntrust(engine, inBlank), "the program in the folder with a blank ends");
      ExpectText(engine.Expand(inBlank, L"[{RESULT}]"), L"[結果 a]",
                 "the program itself ran, not the one that shadows its path");
      engine.Unload(inBlank);
    }

    // A result file the program still holds open is not read yet, and stays.
    ExpectText(engine.Expand(id, L"{ENTRUST助手.exe|hold held}"), L"True", "ENTRUST a holder");
    for (int i = 0; i < 100 && !fs::exists(result); ++i) Sleep(50);
    const std::optional<std::string> early = engine.Expand(id, L"[{RESULT}]");
    Check(early && early->find(Ansi(L"結果")) == std::string::npos && fs::exists(result),
          "RESULT leaves a result file that is still open: " + Show(early));
    Check(WaitForEntrust(engine, id), "the holder ends");
    ExpectText(engine.Expand(id, L"[{RESULT}]"), L"[結果 held]", "then RESULT reads it");

    // A variables file made read-only is kept as it is.
    Check(engine.Unload(id) == 0 && engine.Unload(id) == id, "UnloadCharacter");
    const std::string saved = ReadFileBytes(variables);
    const int32_t readOnly = engine.Load(character.wstring());
    engine.Expand(readOnly, L"{COUNT50:99}");
    SetFileAttributesW(variables.c_str(), FILE_ATTRIBUTE_READONLY);
    engine.Unload(readOnly);
    SetFileAttributesW(variables.c_str(), FILE_ATTRIBUTE_NORMAL);
    Check(!saved.empty() && ReadFileBytes(variables) == saved,
          "a read-only variables file is kept unchanged");

    // A program still running when the host lets go of the library: the
    // library goes at once and the program finishes on its own.
    const int32_t again = engine.Load(character.wstring());
    engine.Set(again, L"allowexecute,true");
    ExpectText(engine.Expand(again, L"{ENTRUST助手.exe|wait late}"), L"True",
               "ENTRUST a slow program");
    const ULONGLONG start = GetTickCount64();
    engine.Free();
    const ULONGLONG took = GetTickCount64() - start;
    Check(took < 1500,
          "FreeLibrary with a program running returns: " + std::to_string(took) + " ms");
    for (int i = 0; i < 100 && !fs::exists(result); ++i) Sleep(100);
    Sleep(200);
    Check(fs::exists(result), "the program ran on and wrote its result");
  }
  {
    TEngine engine(dll);
    const int32_t id = engine.Load(character.wstring());
    ExpectText(engine.Expand(id, L"{RESULT}"), L"結果 late", "its result is read after a reload");
  }

  std::setlocale(LC_ALL, "C");
  if (gLastSizeProblem)
    Check(false, "an outbound block and its size disagree: " + Show(gLastSizeProblem));
  std::error_code ignored;
  fs::remove_all(root, ignored);
  LocalFree(argv);
  std::printf("%d passed, %d failed\n", gPassed, gFailed);
  return gFailed == 0 ? 0 : 1;
}
