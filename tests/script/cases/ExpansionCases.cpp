// The expansion engine: the scan of the text, remnants by depth, stray and
// open braces, values read again after insertion, and how a keyword is chosen.
#include "script/cases/ScriptCases.h"

namespace kiv::test {

const std::vector<TScriptGroup>& ExpansionCases() {
  static const std::vector<TScriptGroup> groups = {
      {"Expansion_RemnantsByDepth",
       {
           // Text and remnants: a tag without a value stays as written at depth
           // one and two and vanishes below.
           {"abc", "abc"},
           {"", ""},
           {"{}", "{}"},
           {"x{}y", "x{}y"},
           {"{ABC}", "{ABC}"},
           {"{これはコメント}", "{これはコメント}"},
           {"A{B{C}}D", "A{B{C}}D"},
           {"{A{B{C}}}", "{A{B}}"},
           {"{A{B{}}}", "{A{B}}"},
           {"{A{}}", "{A{}}"},
           {"{{{ABC}}}", "{{}}"},
           {"{A{B{C{D}}}}", "{A{B}}"},
           {"{+1|abc}", "{+1|abc}"},
           {"{A{B{+1|abc}}}", "{A{B}}"},
           {"{A{B{+1|2}}}", "{A{B3}}"},
           {"{A{B}{+1|2}}", "{A{B}3}"},
           {"{X{BR}}", "{X\r\n}"},
           {"{ABC}{+1|2}", "{ABC}3"},
           {"{+1|1}{+2|2}{+3|3}", "246"},
           {"{MEMO01:x}y", "{MEMO01:x}y"},
           // The remnant of an inner tag is what the outer tag sees.
           {"{EQ{MEMO01}|}", "False"},
           {"{IF{EQ{MEMO01}|}空|あり}", "空"},
           {"{IFTRUE{ABC}|x}", "{ABC}"},
           {"{IF{EQa|a}{IF{EQb|c}x|y}|z}", "y"},
           {"{AND{NOT:FALSE}|{EQa|A}}", "True"},
           {"{EQa\r\nb|A\r\nB}", "True"},
       }},
      {"Expansion_Braces",
       {
           // Only the two ASCII braces are special outside a tag.
           {"｛BR｝", "｛BR｝"},
           {"a|b:c[BR]", "a|b:c[BR]"},
           {"{BR}", "\r\n"},
           {"a{br}b", "a\r\nb"},
           // A stray closing brace empties everything; an open brace cuts the rest.
           {"abc}def", ""},
           {"}", ""},
           {"{BR}}", ""},
           {"{", ""},
           {"{{DATE}", ""},
           {"a{", "a"},
           {"a{b{BR}c", "a"},
           {"a{b}c{d{BR}", "a{b}c"},
           {"x{BR", "x"},
           {"x{BR}{y", "x\r\n"},
           {"ab{c{+1|2}d{", "ab"},
           {"{+1|2}{{{", "3"},
           {"abc{BR}xyz{def", "abc\r\nxyz"},
           // Shows the fixed clock: the unit level only.
           {"abc{DATE}xyz{def", "abc2004/03/07xyz", "", TLevel::UnitOnly},
           // The tag before a stray closing brace still has its effect; an
           // unclosed tag is never evaluated.
           {"{MEMO03}", "q", "MEMO03:q}rest"},
           {"{MEMO04}", "{MEMO04}", "{MEMO04:q"},
       }},
      {"Expansion_InsertedValuesAreReadAgain",
       {
           // An inserted value is read on into the text after it: the brace it
           // opens is closed by the input, and a stray closing brace it holds
           // empties the whole result.
           {"{SCRIPTIZE:[+1|}2}", "3"},
           {"{SCRIPTIZE:[+1|2]}", "3"},
           {"{SCRIPTIZE:[MEMO09]}", "{MEMO09}"},
           {"p{SCRIPTIZE:x]}q", ""},
           // A remnant stored in a variable is expanded again when it is read:
           // text variable 1 holds the remnant of variable 2, empty when stored.
           {"{MEMO01:{MEMO02}}{MEMO02:hello}[{MEMO01}]", "{MEMO01:{MEMO02}}{MEMO02:hello}[hello]"},
           {"{MEMO04:[BR]}[{SCRIPTIZE:{MEMO04}}]", "{MEMO04:[BR]}[\r\n]"},
       }},
      {"Expansion_Keywords",
       {
           // Keywords: case and width do not matter; anything more does.
           {"{br}", "\r\n"},
           {"{ＢＲ}", "\r\n"},
           {"{ｂｒ}", "\r\n"},
           {"{Br}", "\r\n"},
           {"{BR }", "{BR }"},
           {"{ BR}", "{ BR}"},
           {"{BRR}", "{BRR}"},
           // MEMO is taken first whatever follows, so MEMORY is a broken variable.
           {"{MEMORY}", "{MEMORY}"},
           {"{MEMO1}", "{MEMO1}"},
           {"{COUNT1}", "{COUNT1}"},
           {"{FLAG1}", "{FLAG1}"},
           // MONTH, MINUTE and MYOJI only without a "|"; MAX, MIN, MID only with.
           {"{MONTH|}", "{MONTH|}"},
           {"{MAX3}", "{MAX3}"},
           {"{MID2}", "{MID2}"},
           {"{=3|3}", "{=3|3}"},
           {"{!3|3}", "{!3|3}"},
           {"{<>3|3}", "{<>3|3}"},
           {"{+1}", "{+1}"},
           {"{PI|}", "{PI|}"},
           {"{EXP:1|2}", "{EXP:1|2}"},
           {"{RANDOM:5}", "{RANDOM:5}"},
           {"{DATEDIFF}", "{DATEDIFF}"},
           {"{GHI}", "{GHI}"},
           {"{1+1}", "{1+1}"},
           // SQRT: is tried before SQR:, LENGTH: before the other L keywords.
           {"{SQRT:16}", "4"},
           {"{SQR:16}", "256"},
           {"{LENGTH:a|b}", "3"},
           // A full-width vertical line counts as the "|" of a keyword.
           {"{EQa｜A}", "True"},
           {"{+1｜2}", "3"},
       }},
  };
  return groups;
}

}  // namespace kiv::test
