// Reading the user's lines; see LineInput.h.
#include "LineInput.h"

#include <fcntl.h>
#include <histedit.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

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

// The line and the cursor as last shown in full.
std::wstring gShownLine;
size_t gShownCursor = 0;
bool gShown = false;

int TerminalColumns() {
  winsize size{};
  return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
}

int WidthOf(const wchar_t* Text, size_t Count) {
  int width = 0;
  for (size_t i = 0; i < Count; ++i) width += std::max(0, wcwidth(Text[i]));
  return width;
}

// libedit mis-steps over full-width characters when it moves the cursor to
// the right by writing the characters it passes (after a character is
// inserted before others, a move of a few cells right): each such character
// takes two cells on the screen but one in its count, and the line shown is
// garbled (the line read stays right). So once a key has changed the line or
// moved the cursor, the line is shown again in full: the cursor goes back to
// where the prompt begins, what follows is erased, and libedit repaints its
// line from there (EL_REFRESH), moving the cursor back only to the left.
void RepaintIfChanged(EditLine* Edit) {
  const LineInfoW* line = el_wline(Edit);
  const std::wstring text(line->buffer, static_cast<size_t>(line->lastchar - line->buffer));
  const auto cursor = static_cast<size_t>(line->cursor - line->buffer);
  if (gShown && text == gShownLine && cursor == gShownCursor) return;
  if (gShown) {
    std::mbstate_t state{};
    const char* prompt = gPrompt.c_str();
    const size_t promptLength = std::mbsrtowcs(nullptr, &prompt, 0, &state);
    const int promptWidth = promptLength == static_cast<size_t>(-1)
                                ? static_cast<int>(gPrompt.size())
                                : static_cast<int>(promptLength);
    const int rowsUp = (promptWidth + WidthOf(line->buffer, cursor)) / TerminalColumns();
    if (rowsUp > 0) std::fprintf(stdout, "\x1b[%dA", rowsUp);
    std::fputs("\r\x1b[J", stdout);
    std::fflush(stdout);
    el_set(Edit, EL_REFRESH);
  }
  gShownLine = text;
  gShownCursor = cursor;
  gShown = true;
}

// Reads one key for libedit as its own reader does (a character of the
// locale's encoding from standard input), the line shown right before.
int ReadKey(EditLine* Edit, wchar_t* Key) {
  RepaintIfChanged(Edit);
  std::mbstate_t state{};
  for (;;) {
    char byte = 0;
    const ssize_t n = read(STDIN_FILENO, &byte, 1);
    if (n == 0) return 0;
    if (n < 0) {
      if (errno == EINTR && gSignal == 0) continue;
      return -1;
    }
    const size_t used = std::mbrtowc(Key, &byte, 1, &state);
    if (used == static_cast<size_t>(-2)) continue;  // more bytes to come
    if (used == static_cast<size_t>(-1)) {
      state = std::mbstate_t{};  // not a character: skipped
      continue;
    }
    if (used == 0) *Key = 0;
    return 1;
  }
}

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
    el_set(FEditLine, EL_GETCFN, ReadKey);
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
    gShown = false;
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
