// The keyword table, row for row: first character, keyword, taken when,
// handler. "Has" is P > 0, "None" is P = 0, "At2" is what N[2..] begins
// with, "Exact" compares the whole of N with the keyword.
#include "Character/Script/KeywordTable.h"

#include <array>
#include <utility>

namespace kiv {
namespace {

using namespace tags;
// P is the 1-based position of the first bar, so Has holds wherever that bar stands: "MAX3|8" has
// P = 5.
constexpr TBar Has = TBar::Has;
constexpr TBar None = TBar::None;
// Needs no bar condition: no name used with it contains a bar, so an N equal to the name has P = 0
// anyway.
constexpr TTakenWhen Exact{.Exact = true};

// clang-format off
constexpr TKeyword kTable[] = {
  {u'!', u"!=", {.Bar = Has, .At2 = u"="}, NotEqualNumber},
  {u'%', u"%", {.Bar = Has}, Remainder},
  {u'*', u"*", {.Bar = Has}, Multiply},
  {u'+', u"+", {.Bar = Has}, Add},
  {u'-', u"-", {.Bar = Has}, Subtract},
  {u'/', u"/", {.Bar = Has}, Divide},
  {u'<', u"<=", {.Bar = Has, .At2 = u"="}, LessEqual},
  {u'<', u"<", {.Bar = Has, .NotAt2 = u"="}, Less},
  {u'=', u"==", {.Bar = Has, .At2 = u"="}, EqualNumber},
  {u'>', u">=", {.Bar = Has, .At2 = u"="}, GreaterEqual},
  {u'>', u">", {.Bar = Has, .NotAt2 = u"="}, Greater},
  {u'A', u"AND", {.Bar = Has, .At2 = u"ND"}, And},
  {u'A', u"ALLOWEXECUTE", Exact, AllowExecute},
  {u'A', u"ABS:", {.At2 = u"BS:"}, Abs},
  {u'A', u"ARCCOS:", {.At2 = u"RCCOS:"}, ArcCos},
  {u'A', u"ARCSIN:", {.At2 = u"RCSIN:"}, ArcSin},
  {u'A', u"ARCTAN:", {.At2 = u"RCTAN:"}, ArcTan},
  {u'B', u"BIRTHDAY", Exact, Birthday},
  {u'B', u"BR", Exact, Br},
  {u'C', u"COUNT", {.MinLength = 7, .At2 = u"OUNT"}, Count},
  {u'C', u"CHOICE", {.At2 = u"HOICE"}, Choice},
  {u'C', u"COS:", {.At2 = u"OS:"}, Cos},
  {u'C', u"CEIL:", {.At2 = u"EIL:"}, Ceil},
  {u'D', u"DATE", Exact, Date},
  {u'D', u"DAY", Exact, Day},
  {u'D', u"DATEDIFF", {.Bar = Has, .NotLength = 8, .At2 = u"ATEDIFF"}, DateDiff},
  {u'E', u"EQ", {.Bar = Has, .At2 = u"Q"}, Eq},
  {u'E', u"ENDENTRUST", Exact, EndEntrust},
  {u'E', u"ENTRUST", {.Bar = Has, .At2 = u"NTRUST"}, Entrust},
  {u'E', u"EXP:", {.At2 = u"XP:"}, Exp},
  {u'F', u"FLAG", {.MinLength = 6, .At2 = u"LAG"}, Flag},
  {u'F', u"FLOOR:", {.At2 = u"LOOR:"}, Floor},
  {u'F', u"FULLNAME", Exact, FullName},
  {u'H', u"HOUR", Exact, Hour},
  {u'H', u"HN", Exact, Hn},
  {u'I', u"IFTRUE", {.Bar = Has, .At2 = u"FTRUE"}, IfTrue},
  {u'I', u"IFFALSE", {.Bar = Has, .At2 = u"FFALSE"}, IfFalse},
  {u'I', u"ISSAMED", {.Bar = Has, .MinLength = 8, .At2 = u"SSAME"}, IsSameD},
  {u'L', u"LIKE", {.Bar = Has, .At2 = u"IKE"}, Like},
  {u'L', u"LENGTH:", {.At2 = u"ENGTH:"}, Length},
  {u'L', u"LEFT", {.Bar = Has, .At2 = u"EFT"}, Left},
  {u'L', u"LOG", {.Bar = Has, .At2 = u"OG"}, Log},
  {u'M', u"MEMO", {.MinLength = 6, .At2 = u"EMO"}, Memo},
  {u'M', u"MAX", {.Bar = Has, .At2 = u"AX"}, Max},
  {u'M', u"MIN", {.Bar = Has, .At2 = u"IN"}, Min},
  {u'M', u"MID", {.Bar = Has, .At2 = u"ID"}, Mid},
  {u'M', u"MONTH", {.Bar = None, .Exact = true}, Month},
  {u'M', u"MINUTE", {.Bar = None, .Exact = true}, Minute},
  {u'M', u"MYOJI", {.Bar = None, .Exact = true}, Myoji},
  {u'N', u"NOW", Exact, Now},
  {u'N', u"NAMAE", Exact, Namae},
  {u'N', u"NICKNAME", Exact, NickName},
  {u'N', u"NOT:TRUE", Exact, NotTrue},
  {u'N', u"NOT:FALSE", Exact, NotFalse},
  {u'N', u"NE", {.Bar = Has, .At2 = u"E"}, Ne},
  {u'O', u"OPERATEMESSAGE", Exact, OperateMessage},
  {u'O', u"OR", {.Bar = Has, .At2 = u"R"}, Or},
  {u'P', u"POS", {.Bar = Has, .At2 = u"OS"}, Pos},
  {u'P', u"PREV", Exact, Prev},
  {u'P', u"PREVANSWER", Exact, PrevAnswer},
  {u'P', u"PI", Exact, Pi},
  {u'R', u"RANDOM", {.MinLength = 8, .At2 = u"ANDOM", .CharAt = 8, .Char = u':'}, Random},
  {u'R', u"RIGHT", {.Bar = Has, .At2 = u"IGHT"}, Right},
  {u'R', u"ROUND:", {.At2 = u"OUND:"}, Round},
  {u'R', u"RESULT", Exact, Result},
  {u'S', u"SCRIPTIZE:", {.At2 = u"CRIPTIZE:"}, Scriptize},
  {u'S', u"SIN:", {.At2 = u"IN:"}, Sin},
  {u'S', u"SQRT:", {.At2 = u"QRT:"}, Sqrt},
  {u'S', u"SQR:", {.At2 = u"QR:"}, Sqr},
  {u'S', u"SECOND", Exact, Second},
  {u'S', u"SEX", Exact, Sex},
  {u'S', u"SHELL:", {.At2 = u"HELL:"}, Shell},
  {u'T', u"TIME", Exact, Time},
  {u'T', u"TURN", Exact, Turn},
  {u'T', u"TRUNC:", {.At2 = u"RUNC:"}, Trunc},
  {u'T', u"TAN:", {.At2 = u"AN:"}, Tan},
  {u'W', u"WORK", Exact, Work},
  {u'X', u"XOR", {.Bar = Has, .At2 = u"OR"}, Xor},
  {u'Y', u"YEAR", Exact, Year},
  {u'Y', u"YOUBI", Exact, Youbi},
  {u'\\', u"\\", {.Bar = Has}, IntDivide},
  {u'^', u"^", {.Bar = Has}, Power},
};
// clang-format on

// N[2..] begins with `text`; a tag too short for it does not.
bool BeginsAt2(const std::u16string& n, std::u16string_view text) {
  // Compares from index 1, since the row index has already matched the first character. The length
  // test also keeps substr from throwing on an empty N.
  return n.size() >= 1 + text.size() && std::u16string_view(n).substr(1, text.size()) == text;
}

// For each ASCII first character, the [begin, end) rows of its keywords.
using TRowIndex = std::array<std::pair<int, int>, 128>;

// Walks the table backwards: the first row met for a character fixes its end, and each earlier one
// moves its begin down. For '<', row 7 gives [7, 8) and row 6 then makes it [6, 8). Rows sharing a
// first character must stay adjacent, or the range would take in rows of other characters, and
// each First must be below 128.
TRowIndex BuildRowIndex() {
  TRowIndex index{};
  const int count = static_cast<int>(std::size(kTable));
  for (int i = count - 1; i >= 0; --i) {
    auto& rows = index[kTable[i].First];
    // An end of 0 means not set yet; a real end is at least 1.
    if (rows.second == 0) rows.second = i + 1;
    rows.first = i;
  }
  return index;
}

}  // namespace

std::span<const TKeyword> KeywordTable() { return kTable; }

// Conditions left at zero or empty are skipped, and the others must all hold. Unless Exact is set,
// the first character isn't compared here, so the caller must pass only rows that belong to it.
bool IsTaken(const TKeyword& keyword, const TTag& tag) {
  const TTakenWhen& when = keyword.When;
  if (when.Bar == TBar::Has && tag.P == 0) return false;
  if (when.Bar == TBar::None && tag.P != 0) return false;
  if (when.Exact && tag.N != keyword.Name) return false;
  // Lengths count the whole of N: COUNT with a minimum of 7 refuses "COUNT1" (6) and takes
  // "COUNT01" (7).
  if (tag.L < when.MinLength) return false;
  if (when.NotLength != 0 && tag.L == when.NotLength) return false;
  if (!when.At2.empty() && !BeginsAt2(tag.N, when.At2)) return false;
  // Keeps "<" and "<=" apart whatever their row order: "<=5|3" fails the Less row here, while
  // "<5|3" passes it.
  if (!when.NotAt2.empty() && BeginsAt2(tag.N, when.NotAt2)) return false;
  // CharAt is 1-based, and 0 turns the test off. The length is tested first so that the index
  // stays inside N: "RANDOM5:" has its colon at 8, which is N[7].
  if (when.CharAt != 0 && (tag.L < when.CharAt || tag.N[when.CharAt - 1] != when.Char))
    return false;
  return true;
}

// The row index is built on the first call and reused afterwards. Within the range the first row
// that is taken decides, so a new row that overlaps another must be placed with care.
TTagHandler SelectKeyword(const TTag& tag) {
  static const TRowIndex index = BuildRowIndex();
  // The index covers ASCII only, so a tag starting with any other character, such as a kana, has
  // no keyword.
  if (tag.N.empty() || tag.N[0] >= index.size()) return nullptr;
  // A character without rows keeps the pair {0, 0}, so the loop doesn't run.
  const auto [begin, end] = index[tag.N[0]];
  for (int i = begin; i < end; ++i) {
    if (IsTaken(kTable[i], tag)) return kTable[i].Handler;
  }
  // The expansion turns a null handler into the empty value, so an unknown tag stays as a remnant
  // at depth 1 or 2.
  return nullptr;
}

}  // namespace kiv
