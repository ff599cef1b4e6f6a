// Line breaks, parts of text, length and position, SCRIPTIZE, and the
// choice and random tags where their value is fixed.
#include "script/cases/ScriptCases.h"

namespace kiv::test {

const std::vector<TScriptGroup>& TextCases() {
  static const std::vector<TScriptGroup> groups = {
      {"Text_PartsOfText",
       {
           {"{BR}", "\r\n"},
           {"a{BR}b", "a\r\nb"},
           // LEFT and RIGHT.
           {"{LEFT2|あいう}", "あい"},
           {"{LEFT3|あいう}", "あいう"},
           {"{LEFT9|あいう}", "あいう"},
           {"{LEFT２|あいう}", "あい"},
           {"{LEFT2|ａｂｃ}", "ａｂ"},
           {"{LEFT1|漢字}", "漢"},
           {"{LEFT2|a|b}", "a|"},
           {"{LEFT2|a|bc}", "a|"},
           {"{LEFT2147483647|ab}", "ab"},
           {"{LEFT0|あいう}", "{LEFT0|あいう}"},
           {"{LEFT-1|あいう}", "{LEFT-1|あいう}"},
           {"{LEFTx|あいう}", "{LEFTx|あいう}"},
           {"{LEFTx|abc}", "{LEFTx|abc}"},
           {"{LEFT1.0|abc}", "{LEFT1.0|abc}"},
           {"{LEFT2147483648|ab}", "{LEFT2147483648|ab}"},
           {"{RIGHT2|あいう}", "いう"},
           {"{RIGHT9|あいう}", "あいう"},
           {"{RIGHT1|Ａｂ}", "ｂ"},
           {"{RIGHT1|ｱｲ}", "ｲ"},
           {"{RIGHT2|a|bc}", "bc"},
           {"{RIGHT３|abcd}", "bcd"},
           {"{RIGHT-1|あいう}", "{RIGHT-1|あいう}"},
           // MID: start, then an optional count.
           {"{MID2|2|abcdef}", "bc"},
           {"{MID3|abcdef}", "cdef"},
           {"{MID6|abcdef}", "f"},
           {"{MID0|2|abcdef}", "ab"},
           {"{MID-3|2|abcdef}", "ab"},
           {"{MID-5|2|abc}", "ab"},
           {"{MID2|9|abcdef}", "bcdef"},
           {"{MID5|9|abcdef}", "ef"},
           {"{MID1|2|ab|cd}", "ab"},
           {"{MID2|2|Ａｂｃ}", "ｂｃ"},
           {"{MID2|1|漢字かな}", "字"},
           {"{MID2|2147483647|abc}", "bc"},
           {"{MID7|abcdef}", "{MID7|abcdef}"},
           {"{MID9|2|abc}", "{MID9|2|abc}"},
           {"{MID2|-1|abc}", "{MID2|-1|abc}"},
           {"{MID2|0|abcdef}", "{MID2|0|abcdef}"},
           {"{MID2|x|abc}", "{MID2|x|abc}"},
           {"{MIDx|abc}", "{MIDx|abc}"},
           {"{MID２|2|abcdef}", "{MID２|2|abcdef}"},
           {"{MID2|２|abcdef}", "{MID2|２|abcdef}"},
           {"{MID2|2147483648|abc}", "{MID2|2147483648|abc}"},
           // A full-width line makes a "|" for the count of fields but is no
           // separator, so the start does not read.
           {"{MID2｜abc}", "{MID2｜abc}"},
       }},
      {"Text_LengthAndPosition",
       {
           // LENGTH and POS.
           {"{LENGTH:あいう}", "3"},
           {"{LENGTH:}", "0"},
           {"{LENGTH:{BR}}", "2"},
           {"{length:ａｂ}", "2"},
           {"{LENGTH:漢字ｱｲｳ}", "5"},
           {"{POSc|abcabc}", "3"},
           {"{POSx|abc}", "0"},
           {"{POSB|abc}", "2"},
           {"{POSｃ|ABC}", "3"},
           {"{POS|abc}", "0"},
           {"{POSう|あいう}", "3"},
           {"{POSb|a|b}", "3"},
           {"{POSaab|aaab}", "2"},
           {"{POSabab|abaabab}", "4"},
       }},
      {"Text_Scriptize",
       {
           // SCRIPTIZE turns brackets into braces and expands the result.
           {"{SCRIPTIZE:[BR]}", "\r\n"},
           {"{SCRIPTIZE:a[b}", "a"},
           {"{SCRIPTIZE:x]y}", ""},
           {"{SCRIPTIZE:[x]}", "{x}"},
           {"{SCRIPTIZE:x[+2|3]y}", "x5y"},
           {"{SCRIPTIZE:plain}", "plain"},
           {"{SCRIPTIZE:}", "{SCRIPTIZE:}"},
           // A script kept in a variable runs each time it is scriptized.
           {"{MEMO01:[COUNT01++]}{MEMO01}", "{MEMO01:[COUNT01++]}[COUNT01++]"},
           {"{MEMO41:[COUNT41++]}{SCRIPTIZE:{MEMO41}}{SCRIPTIZE:{MEMO41}}{COUNT41}",
            "{MEMO41:[COUNT41++]}{COUNT41++}{COUNT41++}2"},
       }},
      {"Text_FixedChoices",
       {
           // Choices and random numbers whose value is fixed.
           {"{CHOICEa}", "a"},
           {"{choiceX}", "X"},
           {"{CHOICE}", "{CHOICE}"},
           {"{CHOICEa｜b}", "a｜b"},
           {"{RANDOMB:0}", "False"},
           {"{RANDOMB:-5}", "False"},
           {"{RANDOMB:100}", "True"},
           {"{RANDOMB:1000}", "True"},
           {"{randomb:１００}", "True"},
           {"{RANDOMV:1}", "0"},
           {"{RANDOMV:0}", "0"},
           {"{randomv:1}", "0"},
           {"{RANDOMV:１}", "0"},
           {"{RANDOMX:5}", "{RANDOMX:5}"},
           {"{RANDOMV:x}", "{RANDOMV:x}"},
           {"{RANDOMV:}", "{RANDOMV:}"},
           {"{RANDOMV:1.5}", "{RANDOMV:1.5}"},
           // Every alternative is expanded, effects included, before one is
           // chosen.
           {"{MEMO01}", "x", "{CHOICE{MEMO01:x}a|b}"},
       }},
  };
  return groups;
}

}  // namespace kiv::test
