// A program that the test host entrusts to the engine. Called as
//   EntrustHelper.exe "<result file>" [wait] ARGS...
// it writes two lines into the result file, in code page 932: "結果" followed
// by its arguments, then "second". With "wait" it first sleeps two seconds,
// so that the host can let go of it while it runs; with "hold" it opens the
// result file first and keeps it open for two seconds before it writes.
// It needs nothing beyond kernel32 and the C runtime (wmain, linked with
// -municode), so that starting and ending it is as light as a program gets.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const std::wstring mode = argc > 2 ? argv[2] : L"";
  const int first = mode == L"wait" || mode == L"hold" ? 3 : 2;
  if (mode == L"wait") Sleep(2000);
  std::wstring line = L"結果";
  for (int i = first; i < argc; ++i) line += L" " + std::wstring(argv[i]);
  line += L"\r\nsecond\r\n";
  char bytes[1024];
  const int n = WideCharToMultiByte(932, 0, line.c_str(), static_cast<int>(line.size()), bytes,
                                    sizeof bytes, nullptr, nullptr);
  HANDLE file = CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 3;
  if (mode == L"hold") Sleep(2000);
  DWORD written = 0;
  const bool ok = WriteFile(file, bytes, static_cast<DWORD>(n), &written, nullptr) != 0;
  CloseHandle(file);
  return ok ? 0 : 4;
}
