// The character's variables: text (MEMO), numeric (COUNT) and flags (FLAG),
// numbered 00 to 99. A row's setup writes what its input reads.
#include "script/cases/ScriptCases.h"

namespace kiv::test {

// Effect tags leave their own text behind at depth one and two, so most rows put the writes in
// Setup, whose output is dropped, and only read in Input. Where a write stands in Input, Expected
// holds its remnant too: with COUNT30 at 5.5, {COUNT30--}{COUNT30-０.5}{COUNT30} steps to 4.5 and
// then 4, and yields both tags followed by 4. An empty text variable has no value, so {MEMO05}
// itself is expected after a clear or an empty assignment, while an unset COUNT reads 0 and an
// unset FLAG reads False.
const std::vector<TScriptGroup>& VariableCases() {
  // In a COUNT tag the first sign after the two digits is the operator and the rest must read as a
  // number, so {COUNT01--3} on 5 gives 5 - (-3) = 8, while a bare -- takes off one and gives 4. A
  // sum beyond the largest double, about 1.8e308, leaves the old value: 1.5e308 + 1e308 stays
  // 1.5E308. A FLAG also keeps its value when the text is neither TRUE nor FALSE; only a flag
  // already TRUE shows this, since from False an ignored write and a stored False look alike.
  // Numbers show at most 15 significant digits, so 0.1 + 0.2 reads 0.3.
  static const std::vector<TScriptGroup> groups = {
      {"Variables_Text",
       {
           // Text variables.
           {"{MEMO05}", "こんにちは", "{MEMO05:こんにちは}"},
           {"{MEMO05}", "こんにちは!", "{MEMO05:こんにちは}{MEMO05+!}"},
           {"{MEMO05}", "{MEMO05}", "{MEMO05:こんにちは}{MEMO05C}"},
           {"{MEMO05}", "{MEMO05}", "{MEMO05:x}{MEMO05c}"},
           {"{MEMO05}", "x", "{MEMO05:x}{MEMO05CX}"},
           {"{MEMO05}", "x", "{MEMO05:x}{MEMO05?y}"},
           {"{MEMO05}", "ab", "{MEMO05+a}{MEMO05+b}"},
           {"{MEMO05}", "AbＣ", "{MEMO05:AbＣ}"},
           {"{MEMO05}", "a|b:c", "{MEMO05:a|b:c}"},
           {"{MEMO05}", "3", "{MEMO05:{+1|2}}"},
           {"{MEMO05}", "{ABC}", "{MEMO05:{ABC}}"},
           {"{MEMO05}", "[BR]", "{MEMO05:[BR]}"},
           {"{MEMO05}", "{MEMO05}", "{MEMO05:x}{MEMO05:}"},
           {"{MEMO05}", "xy", "{MEMO05：x}{MEMO05＋y}"},
           {"{ＭＥＭＯ２１:Ａｂ}{memo21}", "{ＭＥＭＯ２１:Ａｂ}Ａｂ"},
           {"{MEMO05}", "Ａb", "{memo05:Ａb}"},
           // The value is expanded before it is stored; a tag without a keyword in it
           // stays and is read again.
           {"{MEMO05:{MEMO05}{MEMO05}}", "{MEMO05:zz}", "{MEMO05:z}"},
           {"{MEMO05}", "a{x}", "{MEMO05:a{x}}"},
           // Left to right: the inner read happens before the outer append.
           {"{MEMO05}", "aa", "{MEMO05:a}{MEMO05+{MEMO05}}"},
           {"{MEMO00}{MEMO９９}", "zerolast", "{MEMO００:zero}{MEMO99:last}"},
           {"{MEMO10}", "{MEMO10}", "{MEMO100}"},
           {"{MEMO100}", "{MEMO100}"},
           {"{MEMO-1}", "{MEMO-1}"},
           {"{MEMO7:x}", "{MEMO7:x}"},
           {"{MEMOab}", "{MEMOab}"},
           // Effect tags leave remnants at depth 1 and 2 and vanish below.
           {"{MEMO05:x}", "{MEMO05:x}"},
           {"{A{MEMO05:x}}", "{A{MEMO05:x}}"},
           {"{A{B{MEMO05:x}}}{MEMO05}", "{A{B}}x"},
       }},
      {"Variables_Numbers",
       {
           // Numeric variables.
           {"{COUNT01}", "0"},
           {"{COUNT01}", "1", "{COUNT01++}"},
           {"{COUNT01}", "1", "{COUNT01++}{COUNT01++}{COUNT01--}"},
           {"{COUNT01}", "2.5", "{COUNT01:2.5}"},
           {"{COUNT01}", "5", "{COUNT01:5}{COUNT01+}"},
           {"{COUNT01}", "5", "{COUNT01:5}{COUNT01-}"},
           {"{COUNT01}", "5", "{COUNT01:5}{COUNT01:}"},
           {"{COUNT01}", "5", "{COUNT01:5}{COUNT01:x}"},
           {"{COUNT01}", "8", "{COUNT01:5}{COUNT01--3}"},
           {"{COUNT01}", "2", "{COUNT01:5}{COUNT01+-3}"},
           {"{COUNT01}", "7.5", "{COUNT01:5}{COUNT01+2.5}"},
           {"{COUNT01}", "-2", "{COUNT01:5}{COUNT01-7}"},
           {"{COUNT01}", "5", "{COUNT01:5}{COUNT01*2}"},
           {"{COUNT01}", "4", "{COUNT01:5}{COUNT01--}"},
           {"{COUNT01}", "5", "{COUNT01:5}{COUNT01-+}"},
           {"{COUNT01}", "1", "{COUNT01:1}{COUNT01+++}"},
           {"{COUNT01}", "1000", "{COUNT01:1e3}"},
           {"{COUNT01}", "0.5", "{COUNT01:０.５}"},
           {"{COUNT01}", "7", "{COUNT01: 7 }"},
           {"{COUNT01}", "0.3", "{COUNT01:0.1}{COUNT01+0.2}"},
           {"{COUNT01}", "14.5", "{COUNT01:4.5}{COUNT01+1e1}"},
           {"{COUNT01}", "3", "{COUNT01：3}"},
           {"{COUNT01}", "50", "{COUNT01:5}{COUNT01:{COUNT01}0}"},
           {"{COUNT01}", "1E20", "{COUNT01:1e20}"},
           {"{COUNT01}", "-0.5", "{COUNT01:-0.5}"},
           {"{COUNT01}", "123456789.123457", "{COUNT01:123456789.123456789}"},
           {"{COUNT99}{COUNT00}", "34", "{COUNT99:3}{COUNT00:4}"},
           {"{COUNT30--}{COUNT30-０.5}{COUNT30}", "{COUNT30--}{COUNT30-０.5}4", "{COUNT30:5.5}"},
           // A value that does not read, or lies beyond the range of a double,
           // leaves the variable as it was.
           {"{COUNT30:1/3}{COUNT30:1e400}{COUNT30}", "{COUNT30:1/3}{COUNT30:1e400}4",
            "{COUNT30:4}"},
           {"{COUNT30:{/1|3}}{COUNT30}", "{COUNT30:0.333333333333333}0.333333333333333"},
           {"{COUNT01}", "1.5E308", "{COUNT01:1.5e308}{COUNT01+1e308}"},
           {"{COUNT01}", "-1.5E308", "{COUNT01:-1.5e308}{COUNT01-1e308}"},
           // A value too small for a double is zero.
           {"{COUNT01}", "0", "{COUNT01:-1}{COUNT01:1e-400}"},
           {"{COUNT01++}", "{COUNT01++}"},
           {"{COUNT01+}", "{COUNT01+}"},
           {"{COUNTab}", "{COUNTab}"},
           {"{COUNT01:2}{+{COUNT01}|1}", "{COUNT01:2}3"},
           {"{A{B{COUNT01:2}}}{COUNT01}", "{A{B}}2"},
       }},
      {"Variables_Flags",
       {
           // Flags.
           {"{FLAG01}", "False"},
           {"{flag01}", "False"},
           {"{FLAG01}", "True", "{FLAG01!}"},
           {"{FLAG01}", "False", "{FLAG01!}{FLAG01!}"},
           {"{FLAG01}", "True", "{FLAG01!xyz}"},
           {"{FLAG01}", "True", "{FLAG01:true}"},
           {"{FLAG01}", "True", "{FLAG01:ＴＲＵＥ}"},
           {"{FLAG01}", "False", "{FLAG01:yes}"},
           {"{FLAG01}", "False", "{FLAG01:TRUEX}"},
           {"{FLAG01}", "False", "{FLAG01:TRUE}{FLAG01:FALSE}"},
           {"{FLAG01}", "True", "{FLAG01:TRUE}{FLAG01:no}"},
           {"{FLAG01}", "True", "{FLAG01:TRUE}{FLAG01?}"},
           {"{FLAG01}", "True", "{FLAG01:TRUE}{FLAG01:}"},
           {"{FLAG01}", "True", "{FLAG01:TRUE}{FLAG01:TRUE!}"},
           {"{FLAG01}", "False", "{FLAG01:TRUE}{FLAG01:ＦＡＬＳＥ}"},
           {"{FLAG01}", "True", "{FLAG01：TRUE}"},
           {"{FLAG99}{FLAG98}", "TrueFalse", "{FLAG99:TRUE}"},
           {"{FLAG01!}", "{FLAG01!}"},
           {"{FLAGxx}", "{FLAGxx}"},
       }},
  };
  // The vector is built on the first call and lives until the program ends, so ScriptFamilies can
  // hold its address and ScriptGroups the addresses of its groups. It must not change after that
  // call: adding a group to the live vector could reallocate it and leave the collected pointers
  // dangling. New groups belong in the initialiser above, where both lists pick them up without
  // further edits.
  return groups;
}

}  // namespace kiv::test
