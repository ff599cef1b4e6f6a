// kiv expand: TessalScript expanded for a character, to try tags.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "Cli.h"
#include "Commands.h"
#include "Lint.h"
#include "Report.h"
#include "Session.h"
#include "TalkOptions.h"
#include "Text.h"

namespace kivtool {

using namespace kiv::analysis;

// Expands one script for a loaded character and prints the result. The script comes from the
// second argument or standard input, is linted against the character and then expanded in the same
// session. Findings go to standard error and decide the exit status, while the expansion goes to
// standard output either way.
int RunExpand(int Argc, char** Argv) {
  TCommandSpec command;
  command.Name = "expand";
  command.Synopsis = "[OPTIONS] CHARACTER-FILE [SCRIPT]";
  command.About =
      "Loads the character and prints SCRIPT (or, without it, all of standard input as\n"
      "one text) expanded as ExpandTags expands it for that character, followed by a\n"
      "line break. Tags that change variables change them: the character is released\n"
      "afterwards and writes its variables file, as after a conversation.\n\n"
      "What kiv check would report about the script (unknown tags, unbalanced braces,\n"
      "...) goes to standard error, as \"script: warning: MESSAGE\" (\"standard input:\"\n"
      "for a script read from there); the expansion is printed all the same.\n"
      "Exit status: 0 clean, 1 when the script drew a warning.";
  for (const TOptionSpec& o : TalkOptions()) {
    if (o.Name != "keep-remnants" && o.Name != "flags") command.Options.push_back(o);
  }
  command.Options.push_back(
      {"strip-remnants", "",
       "remove tag remnants ({...}) as chat does; default: the text exactly as\n"
       "ExpandTags gives it, remnants kept"});
  command.MinArgs = 1;
  command.MaxArgs = 2;
  const TArgs args(command, Argc, Argv);
  if (args.HelpAsked()) {
    PrintHelp(command);
    return 0;
  }
  TTalkSettings settings = ReadTalkSettings(args, "expand");
  // Set after ReadTalkSettings so that it overrides whatever was read: remnants stay unless
  // --strip-remnants is given.
  settings.KeepRemnants = !args.Has("strip-remnants");
  std::string script;
  std::u16string source = u"script";
  if (args.Positional().size() > 1) {
    script = args.Positional()[1];
  } else {
    source = u"standard input";
    script.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    // Removes one line break at most: "a\r\n" becomes "a", "a\n\n" becomes "a\n".
    if (script.ends_with("\n")) script.pop_back();
    if (script.ends_with("\r")) script.pop_back();
  }
  TReportPrinter errors(stderr, true);
  // Declared after errors, so it is destroyed first and the printer it was given still exists
  // while the character is released.
  TSession session(FromUtf8(args.Positional()[0]), settings, &errors);
  // A printer of its own, so messages from loading do not count towards the exit status.
  TReportPrinter findings(stderr);
  LintScriptOf(session.Character(), source, FromUtf8(script), findings);
  std::printf("%s\n", ToUtf8(session.Expand(FromUtf8(script))).c_str());
  return findings.Warnings() + findings.Errors() > 0 ? 1 : 0;
}

}  // namespace kivtool
