// One tag being evaluated, as the keyword handlers see it, and the handlers
// of every keyword family.
//
// R is the tag text after inner expansion, N = NormalizeText(R), L its length
// and P the 1-based position of the first "|" in N (0 when none). Positions
// are 1-based and count UTF-16 units. A handler returns the tag's value; the
// empty text is the empty value. A handler fails by throwing
// ETessalTagFailure (through RunTag, an operand that does not read counts
// the same): the engine then gives the tag the empty value (effects already
// made stay).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kiv {

class TCharacterState;

struct TTag {
  TCharacterState& Character;
  const std::u16string& R;
  const std::u16string& N;
  int L;
  int P;
  double Now;  // local date-time read once when the expansion started
  // The pattern-matching work still allowed to this expansion, counted in
  // (text length + 1) x (pattern length + 1); nullptr for no bound.
  int64_t* MatchWork = nullptr;
  // The UTF-16 units of value the expansion can still insert; a longer value
  // is refused (ExpandScript.h).
  size_t InsertRoom = static_cast<size_t>(-1);
};

// s[a..b], 1-based and inclusive, clamped to the text; empty when b < a.
std::u16string Sub(const std::u16string& s, int a, int b);
// s[a..], from position a to the end.
std::u16string From(const std::u16string& s, int a);

using TTagHandler = std::u16string (*)(const TTag&);

// Handler(Tag). A text that does not read as a number or a date
// (kiv::EConvertError from the readers the handlers call) is the tag's
// failure, so it leaves as ETessalTagFailure like every other.
std::u16string RunTag(TTagHandler Handler, const TTag& Tag);

namespace tags {

// Conditions, flags and variables (ConditionTags.cpp).
std::u16string NotEqualNumber(const TTag&);  // !=
std::u16string LessEqual(const TTag&);       // <=
std::u16string Less(const TTag&);            // <
std::u16string EqualNumber(const TTag&);     // ==
std::u16string GreaterEqual(const TTag&);    // >=
std::u16string Greater(const TTag&);         // >
std::u16string And(const TTag&);             // AND
std::u16string Or(const TTag&);              // OR
std::u16string Xor(const TTag&);             // XOR
std::u16string NotTrue(const TTag&);         // NOT:TRUE
std::u16string NotFalse(const TTag&);        // NOT:FALSE
std::u16string Eq(const TTag&);              // EQ
std::u16string Ne(const TTag&);              // NE
std::u16string IfTrue(const TTag&);          // IFTRUE
std::u16string IfFalse(const TTag&);         // IFFALSE
std::u16string IsSameD(const TTag&);         // ISSAMED
std::u16string Like(const TTag&);            // LIKE
std::u16string Memo(const TTag&);            // MEMO
std::u16string Count(const TTag&);           // COUNT
std::u16string Flag(const TTag&);            // FLAG

// Text and choice (TextTags.cpp).
std::u16string Br(const TTag&);         // BR
std::u16string Choice(const TTag&);     // CHOICE
std::u16string Random(const TTag&);     // RANDOM
std::u16string Left(const TTag&);       // LEFT
std::u16string Right(const TTag&);      // RIGHT
std::u16string Mid(const TTag&);        // MID
std::u16string Length(const TTag&);     // LENGTH:
std::u16string Pos(const TTag&);        // POS
std::u16string Scriptize(const TTag&);  // SCRIPTIZE:

// Date, time and user profile (DateTags.cpp).
std::u16string Date(const TTag&);            // DATE
std::u16string Time(const TTag&);            // TIME
std::u16string Now(const TTag&);             // NOW
std::u16string Year(const TTag&);            // YEAR
std::u16string Month(const TTag&);           // MONTH
std::u16string Day(const TTag&);             // DAY
std::u16string Hour(const TTag&);            // HOUR
std::u16string Minute(const TTag&);          // MINUTE
std::u16string Second(const TTag&);          // SECOND
std::u16string Youbi(const TTag&);           // YOUBI
std::u16string Work(const TTag&);            // WORK
std::u16string DateDiff(const TTag&);        // DATEDIFF
std::u16string Myoji(const TTag&);           // MYOJI
std::u16string Namae(const TTag&);           // NAMAE
std::u16string FullName(const TTag&);        // FULLNAME
std::u16string Hn(const TTag&);              // HN
std::u16string NickName(const TTag&);        // NICKNAME
std::u16string Sex(const TTag&);             // SEX
std::u16string Birthday(const TTag&);        // BIRTHDAY
std::u16string OperateMessage(const TTag&);  // OPERATEMESSAGE
std::u16string Prev(const TTag&);            // PREV
std::u16string PrevAnswer(const TTag&);      // PREVANSWER
std::u16string Turn(const TTag&);            // TURN

// Arithmetic (ArithmeticTags.cpp).
std::u16string Remainder(const TTag&);  // %
std::u16string Multiply(const TTag&);   // *
std::u16string Add(const TTag&);        // +
std::u16string Subtract(const TTag&);   // -
std::u16string Divide(const TTag&);     // /
std::u16string IntDivide(const TTag&);  // backslash
std::u16string Power(const TTag&);      // ^
std::u16string Abs(const TTag&);        // ABS:
std::u16string ArcCos(const TTag&);     // ARCCOS:
std::u16string ArcSin(const TTag&);     // ARCSIN:
std::u16string ArcTan(const TTag&);     // ARCTAN:
std::u16string Cos(const TTag&);        // COS:
std::u16string Ceil(const TTag&);       // CEIL:
std::u16string Exp(const TTag&);        // EXP:
std::u16string Floor(const TTag&);      // FLOOR:
std::u16string Log(const TTag&);        // LOG
std::u16string Max(const TTag&);        // MAX
std::u16string Min(const TTag&);        // MIN
std::u16string Pi(const TTag&);         // PI
std::u16string Round(const TTag&);      // ROUND:
std::u16string Sin(const TTag&);        // SIN:
std::u16string Sqrt(const TTag&);       // SQRT:
std::u16string Sqr(const TTag&);        // SQR:
std::u16string Trunc(const TTag&);      // TRUNC:
std::u16string Tan(const TTag&);        // TAN:

// External programs (ExecuteTags.cpp).
std::u16string AllowExecute(const TTag&);  // ALLOWEXECUTE
std::u16string EndEntrust(const TTag&);    // ENDENTRUST
std::u16string Entrust(const TTag&);       // ENTRUST
std::u16string Result(const TTag&);        // RESULT
std::u16string Shell(const TTag&);         // SHELL:

}  // namespace tags
}  // namespace kiv
