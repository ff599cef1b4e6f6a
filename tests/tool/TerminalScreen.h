// What a terminal shows for the output of a program at a pseudo-terminal:
// the cells of each row, with full-width characters taking two cells, as
// xterm draws them. It knows the controls a line editor sends for TERM=xterm
// (carriage return, line feed, backspace, cursor left and right, insert and
// delete characters, erase to the end of the line) and ignores every other
// escape sequence, so that a test can read the line the user sees.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::test {

class TerminalScreen {
 public:
  // Takes the next bytes of output (UTF-8; a character cut between two calls
  // waits for its rest).
  void Feed(std::string_view bytes) {
    for (char c : bytes) Take(static_cast<unsigned char>(c));
  }
  // The text of the cursor's row: a full-width character once, an empty
  // cell as a blank, blanks at the end dropped.
  std::string CursorRow() const {
    std::string text;
    for (const Cell& cell : FRows[FRow]) {
      if (cell.Second) continue;
      text += cell.Text.empty() ? " " : cell.Text;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  int Column() const { return FColumn; }

 private:
  struct Cell {
    std::string Text;     // empty for a blank cell
    bool Second = false;  // the right half of a full-width character
  };
  using Row = std::vector<Cell>;

  // Code points of the blocks a test types that take two cells: CJK
  // symbols, kana and ideographs, and full-width forms.
  static int Width(char32_t c) {
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                      (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                      (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6);
    return wide ? 2 : 1;
  }

  void Take(unsigned char c) {
    if (!FEscape.empty()) return Escape(static_cast<char>(c));
    if (FPending > 0) {
      FCharacter += static_cast<char>(c);
      FCode = (FCode << 6) | (c & 0x3F);
      if (--FPending == 0) Put(FCharacter, Width(FCode));
      return;
    }
    switch (c) {
      case 0x1B:
        FEscape = "\x1b";
        return;
      case '\r':
        FColumn = 0;
        return;
      case '\n':
        ++FRow;
        if (FRow == static_cast<int>(FRows.size())) FRows.emplace_back();
        return;
      case '\b':
        if (FColumn > 0) --FColumn;
        return;
      default:
        break;
    }
    if (c < 0x20 || c == 0x7F) return;  // bell and other controls
    if (c < 0x80) return Put(std::string(1, static_cast<char>(c)), 1);
    FCharacter = std::string(1, static_cast<char>(c));
    FPending = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    FCode = c & (c >= 0xF0 ? 0x07 : c >= 0xE0 ? 0x0F : 0x1F);
  }

  // Cell i of the cursor's row, the row grown to hold it.
  Cell& At(int i) {
    Row& row = FRows[FRow];
    if (static_cast<int>(row.size()) <= i) row.resize(static_cast<size_t>(i) + 1);
    return row[static_cast<size_t>(i)];
  }
  // Writing over either half of a full-width character blanks the other.
  void Clear(int i) {
    Cell& cell = At(i);
    if (cell.Second && i > 0) At(i - 1) = Cell();
    if (!cell.Second && i + 1 < static_cast<int>(FRows[FRow].size()) && At(i + 1).Second) {
      At(i + 1) = Cell();
    }
    At(i) = Cell();
  }
  void Put(const std::string& text, int width) {
    for (int i = 0; i < width; ++i) Clear(FColumn + i);
    At(FColumn).Text = text;
    if (width == 2) At(FColumn + 1).Second = true;
    FColumn += width;
  }

  // CSI sequences: ESC [ parameters final.
  void Escape(char c) {
    FEscape += c;
    if (FEscape.size() == 2 && c != '[') {  // ESC = , ESC > and the like
      FEscape.clear();
      return;
    }
    if (FEscape.size() == 2 || (c >= 0x20 && c < 0x40)) return;
    const std::string parameters = FEscape.substr(2, FEscape.size() - 3);
    FEscape.clear();
    if (!parameters.empty() && parameters[0] == '?') return;
    const int n = parameters.empty() ? 1 : std::max(1, std::atoi(parameters.c_str()));
    Row& row = FRows[FRow];
    switch (c) {
      case 'C':
        FColumn += n;
        break;
      case 'D':
        FColumn = std::max(0, FColumn - n);
        break;
      case 'G':
        FColumn = n - 1;
        break;
      case 'K':
        if (static_cast<int>(row.size()) > FColumn) {
          Clear(FColumn);
          row.resize(static_cast<size_t>(FColumn));
        }
        break;
      case '@':
        Clear(FColumn);
        if (static_cast<int>(row.size()) > FColumn) {
          row.insert(row.begin() + FColumn, static_cast<size_t>(n), Cell());
        }
        break;
      case 'P':
        for (int i = 0; i<n&& static_cast<int>(row.size())> FColumn; ++i) {
          Clear(FColumn);
          row.erase(row.begin() + FColumn);
        }
        if (static_cast<int>(row.size()) > FColumn && row[static_cast<size_t>(FColumn)].Second) {
          row[static_cast<size_t>(FColumn)] = Cell();
        }
        break;
      default:
        break;
    }
  }

  std::vector<Row> FRows{Row()};
  int FRow = 0;
  int FColumn = 0;
  std::string FEscape;     // an escape sequence so far
  std::string FCharacter;  // a UTF-8 character so far
  int FPending = 0;        // its bytes still to come
  char32_t FCode = 0;
};

}  // namespace kiv::test
