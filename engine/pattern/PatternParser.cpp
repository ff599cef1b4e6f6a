#include "pattern/PatternParser.h"

#include <algorithm>
#include <optional>
#include <string>

#include "pattern/Pattern.h"
#include "platform/CodePage.h"

namespace kiv::pattern {
namespace {

[[noreturn]] void Fail(const char* what) { throw EbmREToken(std::string("pattern: ") + what); }

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

bool IsOctal(char16_t c) { return c >= u'0' && c <= u'7'; }

// A character code names a code page 932 character: one byte up to 255, a
// lead and a trail byte above. The converter answers U+30FB for bytes with no
// character, so that answer is only believed for the code that really is it.
char16_t CodeToChar(uint32_t code) {
  constexpr uint32_t kMiddleDotCode = 0x8145;
  if (code > 0xFFFF) Fail("character code out of range");
  std::string bytes;
  if (code > 0xFF) bytes.push_back(static_cast<char>(code >> 8));
  bytes.push_back(static_cast<char>(code & 0xFF));
  const std::u16string u = platform::AnsiToUnicode(bytes);
  if (u.size() != 1 || (u[0] == u'\u30FB' && code != kMiddleDotCode)) {
    Fail("character code with no character");
  }
  return u[0];
}

class TParser {
 public:
  explicit TParser(std::u16string_view text) : FText(text) {}

  TParseTree Run() {
    FTree.Nodes.reserve(FText.size() + 2);
    FTree.Root = ParseAlt();
    if (FPos < FText.size()) Fail("unbalanced ')'");
    return std::move(FTree);
  }
  // Where parsing stands (0-based), also after a failure.
  size_t Position() const { return FPos; }

 private:
  bool AtEnd() const { return FPos >= FText.size(); }
  char16_t Peek() const { return FText[FPos]; }

  uint32_t Add(TNode node) {
    FTree.Nodes.push_back(node);
    return static_cast<uint32_t>(FTree.Nodes.size() - 1);
  }

  uint32_t Leaf(TNodeKind kind, char16_t ch = 0) {
    TNode n;
    n.Kind = kind;
    n.Ch = ch;
    return Add(n);
  }

  // Moves the items pushed since base from the scratch stack into one node.
  uint32_t Collect(TNodeKind kind, size_t base) {
    const size_t count = FStack.size() - base;
    if (count == 0) return Leaf(TNodeKind::Empty);
    if (count == 1) {
      const uint32_t only = FStack.back();
      FStack.pop_back();
      return only;
    }
    TNode n;
    n.Kind = kind;
    n.First = static_cast<uint32_t>(FTree.Children.size());
    n.Count = static_cast<uint32_t>(count);
    FTree.Children.insert(FTree.Children.end(), FStack.begin() + base, FStack.end());
    FStack.resize(base);
    return Add(n);
  }

  uint32_t ParseAlt() {
    const size_t base = FStack.size();
    FStack.push_back(ParseSeq());
    while (!AtEnd() && Peek() == u'|') {
      ++FPos;
      FStack.push_back(ParseSeq());
    }
    return Collect(TNodeKind::Alt, base);
  }

  uint32_t ParseSeq() {
    const size_t base = FStack.size();
    while (!AtEnd() && Peek() != u'|' && Peek() != u')') {
      const char16_t c = Peek();
      if (c == u'*' || c == u'+' || c == u'?') {
        if (FStack.size() == base) Fail("repetition with nothing before it");
        FStack.back() = Repeat(FStack.back(), c);
        ++FPos;
        continue;
      }
      FStack.push_back(ParseAtom());
    }
    return Collect(TNodeKind::Concat, base);
  }

  // Stacked repetitions fold into one: the same one twice is itself, two
  // different ones are "*". So "a****" never deepens the tree.
  uint32_t Repeat(uint32_t item, char16_t op) {
    const TNodeKind kind = op == u'*'   ? TNodeKind::Star
                           : op == u'+' ? TNodeKind::Plus
                                        : TNodeKind::Quest;
    TNode& n = FTree.Nodes[item];
    if (n.Kind == TNodeKind::Star || n.Kind == TNodeKind::Plus || n.Kind == TNodeKind::Quest) {
      if (n.Kind != kind) n.Kind = TNodeKind::Star;
      return item;
    }
    TNode r;
    r.Kind = kind;
    r.First = static_cast<uint32_t>(FTree.Children.size());
    r.Count = 1;
    FTree.Children.push_back(item);
    return Add(r);
  }

  uint32_t ParseAtom() {
    const char16_t c = FText[FPos++];
    switch (c) {
      case u'(':
        return ParseGroup();
      case u'[':
        return ParseClass();
      case u'.':
        return Leaf(TNodeKind::Any);
      case u'^':
        FTree.HasAnchors = true;
        return Leaf(TNodeKind::Bol);
      case u'$':
        FTree.HasAnchors = true;
        return Leaf(TNodeKind::Eol);
      case u'\\':
        return Leaf(TNodeKind::Literal, ParseEscape().Ch);
      default:
        return Leaf(TNodeKind::Literal, c);
    }
  }

  uint32_t ParseGroup() {
    if (++FDepth > kMaxNesting) Fail("groups nested too deeply");
    const uint32_t inner = ParseAlt();
    if (AtEnd()) Fail("unbalanced '('");
    ++FPos;  // the ")"
    --FDepth;
    return inner;
  }

  // A character of the pattern and its code page 932 code (-1 for none):
  // the code written, for a character code escape.
  struct TCodedChar {
    char16_t Ch;
    int32_t Code;
  };

  static TCodedChar Coded(char16_t c) { return {c, platform::AnsiCode(c)}; }

  // Called after the "\"; reads the escape and answers its character.
  TCodedChar ParseEscape() {
    if (AtEnd()) Fail("lone '\\' at the end");
    const char16_t c = FText[FPos++];
    switch (c) {
      case u'a':
        return Coded(7);
      case u'b':
        return Coded(8);
      case u't':
        return Coded(9);
      case u'n':
        return Coded(10);
      case u'v':
        return Coded(11);
      case u'f':
        return Coded(12);
      case u'r':
        return Coded(13);
      case u'x':
        return ParseHex();
      default:
        break;
    }
    if (IsOctal(c)) return ParseOctal(c - u'0');
    return Coded(c);
  }

  TCodedChar ParseHex() {
    uint32_t code = 0;
    int digits = 0;
    while (digits < 4 && !AtEnd() && HexValue(Peek()) >= 0) {
      code = code * 16 + static_cast<uint32_t>(HexValue(FText[FPos++]));
      ++digits;
    }
    if (digits == 0) Fail("'\\x' without a hexadecimal digit");
    return {CodeToChar(code), static_cast<int32_t>(code)};
  }

  TCodedChar ParseOctal(uint32_t code) {
    for (int digits = 1; digits < 6 && !AtEnd() && IsOctal(Peek()); ++digits) {
      code = code * 8 + static_cast<uint32_t>(FText[FPos++] - u'0');
    }
    return {CodeToChar(code), static_cast<int32_t>(code)};
  }

  TCodedChar ReadClassChar() {
    const char16_t c = FText[FPos++];
    return c == u'\\' ? ParseEscape() : Coded(c);
  }

  // A class holds ranges of class keys (ClassKey): a single character is
  // the range of its own key; a range of two characters spans their code
  // page 932 codes, and one whose end has no code spans nothing.
  uint32_t ParseClass() {
    TNode n;
    n.Kind = TNodeKind::Class;
    if (!AtEnd() && Peek() == u'^') {
      n.Negated = true;
      ++FPos;
    }
    std::vector<TRange> ranges;
    // Whether the class is one character, listed once or more.
    bool oneChar = true;
    std::optional<char16_t> onlyChar;
    for (bool first = true;; first = false) {
      if (AtEnd()) Fail("unclosed class");
      if (Peek() == u']' && !first) {
        ++FPos;
        break;
      }
      const TCodedChar lo = ReadClassChar();
      // "-" makes a range only between two characters; before "]" it is literal.
      if (FPos + 1 < FText.size() && Peek() == u'-' && FText[FPos + 1] != u']') {
        ++FPos;
        const TCodedChar hi = ReadClassChar();
        oneChar = false;
        if (lo.Code < 0 || hi.Code < 0) continue;
        if (hi.Code < lo.Code) Fail("inverted range in class");
        ranges.push_back({static_cast<uint32_t>(lo.Code), static_cast<uint32_t>(hi.Code)});
        continue;
      }
      if (onlyChar && *onlyChar != lo.Ch) oneChar = false;
      onlyChar = lo.Ch;
      const uint32_t key = ClassKey(lo.Ch);
      ranges.push_back({key, key});
    }
    if (!n.Negated && oneChar && onlyChar) return Leaf(TNodeKind::Literal, *onlyChar);
    Merge(ranges);
    n.First = static_cast<uint32_t>(FTree.Ranges.size());
    n.Count = static_cast<uint32_t>(ranges.size());
    FTree.Ranges.insert(FTree.Ranges.end(), ranges.begin(), ranges.end());
    return Add(n);
  }

  static void Merge(std::vector<TRange>& ranges) {
    std::sort(ranges.begin(), ranges.end(),
              [](const TRange& a, const TRange& b) { return a.Lo < b.Lo; });
    size_t out = 0;
    for (const TRange& r : ranges) {
      if (out > 0 && r.Lo <= ranges[out - 1].Hi + 1) {
        ranges[out - 1].Hi = std::max(ranges[out - 1].Hi, r.Hi);
      } else {
        ranges[out++] = r;
      }
    }
    ranges.resize(out);
  }

  std::u16string_view FText;
  size_t FPos = 0;
  int FDepth = 0;
  TParseTree FTree;
  std::vector<uint32_t> FStack;
};

}  // namespace

uint32_t ClassKey(char16_t c) { return ClassKey(c, platform::AnsiCodeTable()); }

TParseTree ParsePattern(std::u16string_view pattern) { return TParser(pattern).Run(); }

std::optional<TPatternFault> FindPatternFault(std::u16string_view pattern) {
  TParser parser(pattern);
  try {
    parser.Run();
    return std::nullopt;
  } catch (const EbmREToken& e) {
    std::string reason = e.what();
    constexpr std::string_view kPrefix = "pattern: ";
    if (reason.starts_with(kPrefix)) reason.erase(0, kPrefix.size());
    return TPatternFault{reason, parser.Position() + 1};
  }
}

}  // namespace kiv::pattern
