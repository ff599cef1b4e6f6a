// The date and time tags through the expansion, and DATEDIFF. Rows that show
// the instant need the fixed clock of the unit level.
#include "script/cases/ScriptCases.h"

namespace kiv::test {

const std::vector<TScriptGroup>& DateCases() {
  static const std::vector<TScriptGroup> groups = {
      {"Dates_Instant",
       {
           // The instant of the expansion, in every spelling of the keyword. The
           // values are those of the fixed clock, so these rows run at the unit
           // level only.
           {"今日は{DATE}です", "今日は2004/03/07です", "", TLevel::UnitOnly},
           {"{date}{Date}{ＤＡＴＥ}", "2004/03/072004/03/072004/03/07", "", TLevel::UnitOnly},
           {"{SECOND}{SECOND}", "22", "", TLevel::UnitOnly},
           {"{YOUBI}", "日曜", "", TLevel::UnitOnly},
           {"{DATEDIFFD{DATE}|2004/03/10}", "3", "", TLevel::UnitOnly},
           {"{DATEDIFFS{TIME}|09:06:00}", "58", "", TLevel::UnitOnly},
           {"{DATEDIFFS{NOW}|2004/03/07 09:06:00}", "58", "", TLevel::UnitOnly},
           // Every tag of one expansion reads the same instant.
           {"{EQ{SCRIPTIZE:[DATE]}|{DATE}}", "True"},
           {"{EQ{NOW}|{DATE} {TIME}}", "True"},
       }},
      {"Dates_Remnants",
       {
           // Date tags with anything more are remnants.
           {"{DATE }", "{DATE }"},
           {"{NOWX}", "{NOWX}"},
           {"{YEAR:}", "{YEAR:}"},
           {"{TIME|}", "{TIME|}"},
       }},
      {"Dates_DateDiff",
       {
           // DATEDIFF counts whole units from the first date to the second.
           {"{DATEDIFFD2004/01/01|2004/01/31}", "30"},
           {"{DATEDIFFD2004/01/31|2004/01/01}", "-30"},
           {"{datediffd2004/01/01|2004/01/31}", "30"},
           {"{DATEDIFFD２００４/０１/０１|2004/01/31}", "30"},
           {"{DATEDIFFH2004/01/01|2004/01/02 06:00:00}", "30"},
           {"{DATEDIFFS2004/01/01|2004/01/02}", "86400"},
           {"{DATEDIFFN2004/01/01|2004/01/02}", "1440"},
           // A leap year and a common one.
           {"{DATEDIFFD2004/02/28|2004/03/01}", "2"},
           {"{DATEDIFFD2003/02/28|2003/03/01}", "1"},
           {"{DATEDIFFD2004/01/01 12:00:00|2004/01/02}", "0"},
           {"{DATEDIFFD2004/01/02|2004/01/01 12:00:00}", "0"},
           {"{DATEDIFFN2004/01/01|2004/01/01 00:01:30}", "1"},
           {"{DATEDIFFH2004/01/02|2004/01/01 06:00:00}", "-18"},
           {"{DATEDIFFD2004/01/01 23:00:00|2004/01/02 01:00:00}", "0"},
           {"{DATEDIFFH2004/01/01 23:00:00|2004/01/02 01:00:00}", "2"},
           {"{DATEDIFFS1900/01/01|2000/01/01}", "3155673600"},
           {"{DATEDIFFD1899/12/30|2000/01/01}", "36526"},
           // No birthday set is 1899/12/30.
           {"{DATEDIFFD{BIRTHDAY}|1900/01/01}", "2"},
           {"{DATEDIFFD{DATE}|{DATE}}", "0"},
           {"{ＤＡＴＥＤＩＦＦＤ２００４/０１/０１|２００４/０１/３１}", "30"},
           {"{DATEDIFFN2004/01/01|2004/01/01 00:01:59}", "1"},
           // Whole units are truncated toward zero.
           {"{DATEDIFFN2004/01/01 00:01:59|2004/01/01}", "-1"},
           {"{DATEDIFFD2004/01/01|2004/01/01 23:59:59}", "0"},
           {"{DATEDIFFS2004/01/01 10:00:00|2004/01/01 10:00:01}", "1"},
           {"{DATEDIFFS2004/03/07 09:05:02|2004/03/07 09:05:03}", "1"},
           {"{DATEDIFFS2004/01/01|2004/01/01}", "0"},
           {"{DATEDIFFD2004-1-1|2004/1/31}", "30"},
           // A time alone, as TIME writes it.
           {"{DATEDIFFN09:00|10:30}", "90"},
           {"{DATEDIFFS00:00:00|2004/01/01}", "3282076800"},
           {"{DATEDIFFD1899/12/29|1900/03/01}", "62"},
           // Before 1899-12-30 the time of day still runs forward.
           {"{DATEDIFFH1899/12/29|1899/12/29 06:00:00}", "6"},
           {"{DATEDIFFH1899/12/29 06:00:00|1899/12/30}", "18"},
           {"{DATEDIFFN1899/12/29 23:00|1899/12/30 01:00}", "120"},
           {"{DATEDIFFD0001/01/01|9999/12/31}", "3652058"},
           // A unit other than D, H, N and S, or a text that is no date: no value.
           {"{DATEDIFFX2004/01/01|2004/01/02}", "{DATEDIFFX2004/01/01|2004/01/02}"},
           {"{DATEDIFF|2004/01/02}", "{DATEDIFF|2004/01/02}"},
           {"{DATEDIFFD2004/01/01|}", "{DATEDIFFD2004/01/01|}"},
           {"{DATEDIFFD2004/01/01|tomorrow}", "{DATEDIFFD2004/01/01|tomorrow}"},
           {"{DATEDIFFD2004/01/01|24:00:00}", "{DATEDIFFD2004/01/01|24:00:00}"},
           {"{DATEDIFFDX|2004/01/02}", "{DATEDIFFDX|2004/01/02}"},
           {"{DATEDIFFD|2004/01/02}", "{DATEDIFFD|2004/01/02}"},
           {"{DATEDIFFD2004/13/01|2004/01/02}", "{DATEDIFFD2004/13/01|2004/01/02}"},
       }},
  };
  return groups;
}

}  // namespace kiv::test
