// Fixtures of the window's tests: the libraries they load, the record of the
// stand-in library, and small characters written as code page 932 files.
#pragma once

#include <dlfcn.h>

#include <QString>
#include <QStringList>
#include <string>
#include <utility>
#include <vector>

#include "demo/platform/CodePage.h"
#include "support/TestSupport.h"

namespace kivdemo::test {

// The real engine library, the stand-in with all six exports, and the
// stand-in without SetProperty.
inline QString EngineLibrary() { return QStringLiteral(KIV_LIBRARY_PATH); }
inline QString StandInLibrary() { return QStringLiteral(KIV_STANDIN_PATH); }
inline QString PartialStandInLibrary() { return QStringLiteral(KIV_STANDIN_PARTIAL_PATH); }

// Keeps the stand-in loaded (so its record outlives the windows and wrappers
// that load and unload it) and reads its record of calls.
class StandInRecord {
 public:
  StandInRecord() : FHandle(dlopen(KIV_STANDIN_PATH, RTLD_NOW | RTLD_LOCAL)) {
    if (FHandle != nullptr) {
      FCalls = reinterpret_cast<const char* (*)()>(dlsym(FHandle, "StandInCalls"));
      FReset = reinterpret_cast<void (*)()>(dlsym(FHandle, "StandInReset"));
    }
    if (FReset != nullptr) FReset();
  }
  ~StandInRecord() {
    if (FHandle != nullptr) dlclose(FHandle);
  }
  StandInRecord(const StandInRecord&) = delete;
  StandInRecord& operator=(const StandInRecord&) = delete;

  bool Valid() const { return FCalls != nullptr && FReset != nullptr; }
  // The calls so far, one line each, as Unicode (decoded with the host's
  // converter, which its own test checks against the engine's).
  QStringList Calls() const {
    std::u16string text = kivdemo::platform::AnsiToUnicode(FCalls());
    return QString::fromStdU16String(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  // Only the calls whose line starts with `prefix`.
  QStringList Calls(const QString& prefix) const {
    QStringList found;
    for (const QString& call : Calls())
      if (call.startsWith(prefix)) found << call;
    return found;
  }
  void Reset() { FReset(); }

 private:
  void* FHandle;
  const char* (*FCalls)() = nullptr;
  void (*FReset)() = nullptr;
};

// A character of one B data set (utterance pattern, answer), in the folder
// of the character file. Returns the character file's path.
inline QString WriteCharacter(const kiv::test::TempDir& dir, const std::string& file,
                              const std::string& name,
                              const std::vector<std::pair<std::string, std::string>>& talk) {
  std::string data = file + ".talk.txt";
  dir.WriteLines(file, {"version", "210", "name", name, "folder", ".", "datab2", data});
  std::vector<std::string> lines;
  for (const auto& [pattern, answer] : talk) lines.push_back(pattern + "," + answer);
  dir.WriteLines(data, lines);
  return QString::fromStdString((dir.Path() / file).string());
}

}  // namespace kivdemo::test
