// Reading the user's lines; see LineInput.h.
#include "LineInput.h"

#include <fcntl.h>
#include <histedit.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kivtool {

namespace {

volatile std::sig_atomic_t gSignal = 0;
int gDevNull = -1;     // opened before any signal can come
int gSavedInput = -1;  // the real standard input, while a signal may replace it
termios gSavedTerminal;
bool gTerminalSaved = false;
std::string gPrompt;

// Only async-signal-safe calls: note the signal, and let the waiting read
// see the end of a file.
void OnSignal(int Signal) {
  gSignal = Signal;
  if (gDevNull >= 0) dup2(gDevNull, STDIN_FILENO);
}

const char* PromptOf(EditLine*) { return gPrompt.c_str(); }

}  // namespace

TLineInput::TLineInput() {
  gDevNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
  gSavedInput = dup(STDIN_FILENO);
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a waiting read ends at once
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    gTerminalSaved = tcgetattr(STDIN_FILENO, &gSavedTerminal) == 0;
    FEditLine = el_init("kiv", stdin, stdout, stderr);
    FHistory = history_init();
    if (FEditLine == nullptr || FHistory == nullptr) {
      if (FEditLine != nullptr) el_end(FEditLine);
      FEditLine = nullptr;
      return;
    }
    HistEvent event;
    history(FHistory, &event, H_SETSIZE, 500);
    el_set(FEditLine, EL_EDITOR, "emacs");
    el_set(FEditLine, EL_SIGNAL, 0);
    el_set(FEditLine, EL_PROMPT, PromptOf);
    el_set(FEditLine, EL_HIST, history, FHistory);
  }
}

TLineInput::~TLineInput() {
  if (gSavedInput >= 0) dup2(gSavedInput, STDIN_FILENO);
  if (FEditLine != nullptr) el_end(FEditLine);
  if (FHistory != nullptr) history_end(FHistory);
  if (gTerminalSaved) tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTerminal);
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGHUP, SIG_DFL);
  if (gSavedInput >= 0) close(gSavedInput);
  if (gDevNull >= 0) close(gDevNull);
  gSavedInput = gDevNull = -1;
}

int TLineInput::Signal() { return gSignal; }

std::optional<std::string> TLineInput::Read(const std::string& Prompt) {
  if (gSignal != 0) return std::nullopt;
  if (FEditLine != nullptr) {
    gPrompt = Prompt;
    int count = 0;
    const char* line = el_gets(FEditLine, &count);
    if (line == nullptr || count <= 0 || gSignal != 0) return std::nullopt;
    std::string text(line, static_cast<size_t>(count));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (!text.empty()) {
      HistEvent event;
      history(FHistory, &event, H_ENTER, text.c_str());
    }
    return text;
  }
  char* buffer = nullptr;
  size_t size = 0;
  const ssize_t got = getline(&buffer, &size, stdin);
  if (got < 0 || gSignal != 0) {
    std::free(buffer);
    return std::nullopt;
  }
  std::string text(buffer, static_cast<size_t>(got));
  std::free(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

bool TLineInput::Confirm(const std::string& Question) {
  const auto answer = Read(Question + " [y/N] ");
  return answer && (*answer == "y" || *answer == "Y" || *answer == "yes");
}

}  // namespace kivtool
