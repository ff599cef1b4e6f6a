// Reading the user's lines: at a terminal through libedit (line editing per
// character in the UTF-8 locale, history, arrow keys as editing keys), from
// a pipe one utterance a line.
//
// Ctrl-C and SIGTERM end the input the way the end of the file does: the
// signal handler only notes the signal and puts /dev/null under standard
// input, so the read that waits ends, and the caller releases its character
// normally. The terminal's settings are restored when the reader goes.
#pragma once

#include <optional>
#include <string>

struct editline;  // libedit's EditLine and History
struct history;

namespace kivtool {

class TLineInput {
 public:
  TLineInput();
  ~TLineInput();
  TLineInput(const TLineInput&) = delete;
  TLineInput& operator=(const TLineInput&) = delete;

  bool Interactive() const { return FEditLine != nullptr; }
  // The next line without its line break (UTF-8), or nothing at the end of
  // the input or after a signal.
  std::optional<std::string> Read(const std::string& Prompt);
  // A yes/no question at the terminal (or the next line of a pipe).
  bool Confirm(const std::string& Question);
  // The signal that ended the input, 0 for none.
  static int Signal();

 private:
  ::editline* FEditLine = nullptr;
  ::history* FHistory = nullptr;
};

}  // namespace kivtool
