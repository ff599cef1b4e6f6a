// kiv replay: a saved conversation played again, each turn that differs
// reported; an author's regression test.
#include "Replay.h"

#include <cstdio>
#include <optional>
#include <string>

#include "Cli.h"
#include "Commands.h"
#include "Report.h"
#include "Text.h"

namespace kivtool {

using namespace kiv::analysis;

namespace {

std::string Shown(const std::optional<std::u16string>& Answer) {
  return Answer ? "\"" + Escape(*Answer) + "\"" : "no answer";
}

}  // namespace

int RunReplay(int Argc, char** Argv) {
  TCommandSpec command;
  command.Name = "replay";
  command.Synopsis = "[OPTIONS] CHARACTER-FILE TRANSCRIPT";
  command.About =
      "Plays a conversation saved by \"kiv chat --record\" with the settings it holds\n"
      "(seed, clock, flags, profile) and from the variables it began with, and reports\n"
      "every turn whose answer differs as TRANSCRIPT:LINE. The character's variables\n"
      "file is left as it was. Exit status: 0 every turn as recorded, 1 some differ,\n"
      "2 the transcript or the character cannot be used.";
  command.Options = {
      {"trace", "", "explain each turn that differs (as chat's :why); default: off"}};
  command.Details =
      "A transcript is UTF-8 text; \"#\" lines and empty lines are comments. In order:\n"
      "  option NAME [VALUE]   a chat option --NAME (seed, now, flags, nickname, ...)\n"
      "  var NAME VALUE        a variable at the start: MEMOnn text, COUNTnn number,\n"
      "                        FLAGnn True (the others start empty, 0, False)\n"
      "  > TEXT                what the user said\n"
      "  < TEXT                the answer shown (tags expanded, remnants removed\n"
      "                        unless option keep-remnants)\n"
      "  = no answer           Think gave no answer\n"
      "  ! reset | ! reload    the prompt commands :reset and :reload\n"
      "  ! flags N             the prompt command :flags N\n"
      "In TEXT and VALUE \"\\\\\" is a backslash, \"\\n\" a line feed, \"\\r\" a carriage\n"
      "return. Without option seed the draws follow the clock and without option now\n"
      "the dates are today's, so a transcript meant to replay holds both.\n";
  command.MinArgs = command.MaxArgs = 2;
  const TArgs args(command, Argc, Argv);
  if (args.HelpAsked()) {
    PrintHelp(command);
    return 0;
  }
  const std::string& character = args.Positional()[0];
  const std::string& path = args.Positional()[1];
  TReplayResult result;
  try {
    const TTranscript transcript = ReadTranscript(path);
    TReportPrinter errors(stderr, true);
    result = ReplayTranscript(FromUtf8(character), transcript, path, errors);
  } catch (const TFailure& e) {
    std::fprintf(stderr, "kiv replay: %s\n", e.what());
    return 2;
  }
  for (const TReplayDifference& d : result.Differences) {
    std::printf("%s:%d: turn %zu differs: said \"%s\"\n  expected %s\n  got      %s\n",
                path.c_str(), d.Line, d.Turn, Escape(d.Said).c_str(), Shown(d.Expected).c_str(),
                Shown(d.Got).c_str());
    if (args.Has("trace")) {
      for (const std::u16string& line : d.Explanation) {
        std::printf("  | %s\n", ToUtf8(line).c_str());
      }
    }
  }
  const size_t turns = result.Turns;
  const size_t differ = result.Differences.size();
  std::printf("%zu turn(s), %zu differ\n", turns, differ);
  return differ == 0 ? 0 : 1;
}

}  // namespace kivtool
