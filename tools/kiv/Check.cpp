// kiv check: loads a character as the engine does and reports everything
// the engine passes over in silence, as "file:line: error|warning: message".
#include "Check.h"

#include <cstdio>
#include <string>

#include "Cli.h"
#include "Commands.h"
#include "Report.h"
#include "Text.h"

namespace kivtool {

using namespace kiv::analysis;

int RunCheck(int Argc, char** Argv) {
  TCommandSpec command;
  command.Name = "check";
  command.Synopsis = "CHARACTER-FILE";
  command.About =
      "Loads the character with the engine's own loaders and reports, one a line as\n"
      "FILE:LINE: error|warning: MESSAGE, what they pass over in silence: the exact\n"
      "reason a load fails; unknown, misspelled, repeated and shifted keys of the\n"
      "character file; data files a list names that do not exist; files that are not\n"
      "code page 932 or look like UTF-8; lines skipped for too few fields or cut by a\n"
      "half-width blank; patterns that do not parse and full-width ？＊＋｜． that\n"
      "normalisation makes operators; markers where they do nothing and text after\n"
      "{ENDOFDATA}; unknown tag names (with the nearest keyword), unbalanced braces,\n"
      "FLAG and IF values that are no truth values; entries and data sets that can\n"
      "never answer because an entry before them always matches; variables read but\n"
      "never set; a variables file that would overwrite one of the character's\n"
      "own files. A summary line counts errors and warnings.\n\n"
      "Exit status: 0 clean, 1 warnings only, 2 errors (or a wrong command line).\n"
      "Nothing is changed: the character's variables file is left as it was.";
  command.MinArgs = command.MaxArgs = 1;
  const TArgs args(command, Argc, Argv);
  if (args.HelpAsked()) {
    PrintHelp(command);
    return 0;
  }
  const std::string& path = args.Positional()[0];
  TReportPrinter printer(stdout);
  const std::u16string characterPath = FromUtf8(path);
  const bool loaded = kiv::analysis::CheckCharacter(characterPath, printer).Loaded;
  std::printf("%s: %d error(s), %d warning(s)%s\n", path.c_str(), printer.Errors(),
              printer.Warnings(), loaded ? "" : "; the character does not load");
  if (printer.Errors() > 0 || !loaded) return 2;
  return printer.Warnings() > 0 ? 1 : 0;
}

}  // namespace kivtool
