// The state of a character that the tag interpreter reads and writes: its
// variables, the user profile, the conversation memory, the execution switch
// and the watcher of an entrusted program.
//
// TCharacter (Character.h) derives from it; the tags reach these fields
// directly under their names. Everything starts empty, 0 or false.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace kiv {

class TEntrust;

// The profile of the user a character talks to, set by the host.
struct TUser {
  std::u16string Myoji;       // family name ("user.myoji")
  std::u16string Namae;       // given name ("user.namae")
  std::u16string HandleName;  // "user.handlename"
  std::u16string NickName;    // "user.nickname"
  bool Male = false;          // "user.sex"
  double Birthday = 0;        // date-time value; only the date is used
};

class TCharacterState {
 public:
  static constexpr int kVariableCount = 100;

  TCharacterState();
  virtual ~TCharacterState();
  TCharacterState(const TCharacterState&) = delete;
  TCharacterState& operator=(const TCharacterState&) = delete;

  // Starts an entrusted program (its path, and its arguments written as a
  // Windows command line) and a watcher for it (FEntrust); false when the
  // program cannot be started.
  bool StartEntrust(const std::u16string& Program, const std::u16string& Arguments);
  // The watcher's report that the program has ended: FEntrustDone := true.
  void NotifyEntrustDone();
  // Stops watching (the program keeps running) and releases the watcher.
  void DisposeEntrust();
  // True while the watched program (the latest one ENTRUST started, while its
  // watcher lives) has not been seen to end.
  bool EntrustedProgramRunning() const;

  TUser FUser;
  std::u16string FDataFolder;      // ends in a path separator
  std::u16string FOperateMessage;  // normalised, marked input of the latest
                                   // Think that consulted a control set, the
                                   // user's part as data (full-width braces)
  std::array<std::u16string, kVariableCount> TextVar;
  std::array<double, kVariableCount> NumVar{};
  std::array<bool, kVariableCount> FlagVar{};
  std::u16string FPrevAnswer;  // normalised answer of the Think before last
  std::u16string FLastInput;   // input of the latest Think, as received but
                               // as data: braces, brackets full-width
  std::u16string FPrevInput;   // input of the Think before that
  double FLoadTime = 0;        // local time at the end of loading
  int32_t FTurn = 0;           // number of Think calls
  bool FAllowExecute = false;  // permits SHELL: and ENTRUST
  std::unique_ptr<TEntrust> FEntrust;
  std::atomic<bool> FEntrustDone{false};
};

}  // namespace kiv
