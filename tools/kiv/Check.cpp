// kiv check: loads a character as the engine does and reports everything
// the engine passes over in silence, as "file:line: error|warning: message".
#include "Check.h"

#include <cstdio>
#include <string>

#include "Cli.h"
#include "Commands.h"
#include "Report.h"
#include "Text.h"
#include "Transcript.h"
#include "Witness.h"

namespace kivtool {

using namespace kiv::analysis;

namespace {

// One line a witness; a witness the engine does not confirm is a fault of
// the analysis, reported as an error rather than printed.
void PrintWitnesses(const TCheckResult& Result, TReportPrinter& Printer) {
  // WitnessWhere and WitnessHolds run parallel to this list: the same index means the same witness
  // in all three.
  const auto& witnesses = Result.Reachability.Witnesses;
  for (size_t i = 0; i < witnesses.size(); ++i) {
    const std::string where = ToUtf8(Result.WitnessWhere[i]);
    if (Result.WitnessHolds[i]) {
      std::printf("%s: %s\n", where.c_str(), Escape(witnesses[i].Said).c_str());
    } else {
      // Goes through the printer so that it is counted: one unconfirmed witness is enough to make
      // RunCheck return 2. For that the witnesses must be printed before the summary reads the
      // counts.
      Printer.Report({Result.WitnessWhere[i], 0, kiv::TSeverity::Error,
                      u"the witness \"" + witnesses[i].Said +
                          u"\" does not reach this entry through the engine"});
    }
  }
  // Puts the witnesses out before the summary, which goes to standard error, so the order holds
  // when both streams end in the same place.
  std::fflush(stdout);
}

}  // namespace

// Everything is counted in one TReportPrinter, and both the summary line and the exit status are
// read from it. The findings come from the same analysis function that kiv chat uses for its
// counts.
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
      "Reachability is decided from the patterns themselves: an entry of a reusable\n"
      "set whose every utterance an earlier priority group takes is named with the\n"
      "entries that take it and such an utterance; a follow-up (set A) whose\n"
      "last-answer pattern matches no answer of the character, or whose own answer\n"
      "matches it while it takes every utterance; a control condition that changes\n"
      "a variable or runs a program, or whose value never changes. A question whose\n"
      "automaton would pass 20,000 states is an info line (\"undecided\"), which\n"
      "leaves the exit status alone.\n\n"
      "Exit status: 0 clean, 1 warnings only, 2 errors (or a wrong command line).\n"
      "Nothing is changed: the character's variables file is left as it was.";
  command.Options = {
      {"witness", "",
       "print FILE:LINE: UTTERANCE for every entry that can answer: an utterance that makes\n"
       "it a candidate, checked with the engine (the report then goes to standard error)"},
      {"record", "FILE",
       "with --witness: also write the witnesses as a transcript that kiv replay plays"}};
  command.MinArgs = command.MaxArgs = 1;
  const TArgs args(command, Argc, Argv);
  if (args.HelpAsked()) {
    PrintHelp(command);
    return 0;
  }
  const std::string& path = args.Positional()[0];
  const bool witness = args.Has("witness");
  // Refused before the character is loaded, since without --witness there would be no confirmed
  // utterances to write.
  if (args.Has("record") && !witness) throw TUsageError("kiv check: --record needs --witness");
  // With --witness, standard output carries the witnesses alone and can be piped on, while
  // findings and summary move to standard error.
  std::FILE* report = witness ? stderr : stdout;
  TReportPrinter printer(report);
  const std::u16string characterPath = FromUtf8(path);
  // Asking the engine to confirm each witness is extra work, so it is requested just when the
  // witnesses will be shown.
  const TCheckResult result =
      kiv::analysis::CheckCharacter(characterPath, printer, {.ConfirmWitnesses = witness});
  const bool loaded = result.Loaded;
  if (witness && loaded) PrintWitnesses(result, printer);
  std::fprintf(report, "%s: %d error(s), %d warning(s)%s\n", path.c_str(), printer.Errors(),
               printer.Warnings(), loaded ? "" : "; the character does not load");
  // Returns ahead of the recording, so a transcript is written just for a character that loads
  // without errors and whose witnesses were all confirmed. A failed load gives 2 whatever the
  // error count says.
  if (printer.Errors() > 0 || !loaded) return 2;
  if (const auto file = args.Value("record")) {
    RecordWitnesses(characterPath, result.Reachability, *file);
  }
  // Errors have been dealt with above, so three warnings give 1 and none give 0.
  return printer.Warnings() > 0 ? 1 : 0;
}

}  // namespace kivtool
