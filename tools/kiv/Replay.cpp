// kiv replay: a saved conversation played again, each turn that differs
// reported; an author's regression test.
#include "Replay.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "Cli.h"
#include "Commands.h"
#include "Coverage.h"
#include "Report.h"
#include "Text.h"

namespace kivtool {

using namespace kiv::analysis;

namespace {

// Replays recorded conversations one transcript at a time and prints the turns whose answers
// differ from the recording. RunReplay reads a transcript, hands it to ReplayTranscript with the
// character's path, prints that result and adds its counts to the totals. With --coverage, an
// observer feeds the turns of all transcripts into one TCoverage, which ReportCoverage prints and
// writes out after the loop. A transcript that fails ends the command at once, before the totals
// and the coverage.
std::string Shown(const std::optional<std::u16string>& Answer) {
  // The quotes keep an empty answer, shown as "", apart from no answer at all.
  return Answer ? "\"" + Escape(*Answer) + "\"" : "no answer";
}

constexpr const char* kCoverageFile = "coverage.info";

std::string Percent(const TCoverage::TTally& T) {
  char text[16];
  // A tally without entries counts as fully covered, which also avoids dividing by zero. 7 of 8
  // gives "87.5%".
  std::snprintf(text, sizeof text, "%.1f%%",
                T.Entries == 0
                    ? 100.0
                    : 100.0 * static_cast<double>(T.Answered) / static_cast<double>(T.Entries));
  return text;
}

std::string Fraction(const TCoverage::TTally& T) {
  return std::to_string(T.Answered) + " of " + std::to_string(T.Entries) + " (" + Percent(T) + ")";
}

// The summary on standard output, the lcov tracefile at Path.
void ReportCoverage(const TCoverage& Coverage, const std::string& Path) {
  // Returns before the file is opened, so a run without turns writes no tracefile and leaves an
  // existing one alone.
  if (!Coverage.Started()) {
    std::printf("coverage: no turn was played\n");
    return;
  }
  const TCoverage::TTally total = Coverage.Total();
  std::printf("coverage: %zu of %zu entries answered at least once (%s)\n", total.Answered,
              total.Entries, Percent(total).c_str());
  std::printf("  by data set:\n");
  for (const auto& t : Coverage.BySet()) {
    std::printf("    %-8s %s\n", ToUtf8(t.Name).c_str(), Fraction(t).c_str());
  }
  std::printf("  by data file:\n");
  for (const auto& t : Coverage.ByFile()) {
    std::printf("    %s: %s\n", ToUtf8(t.Name).c_str(), Fraction(t).c_str());
  }
  const auto never = Coverage.NeverAnswered();
  if (!never.empty()) std::printf("  never answered:\n");
  for (const std::u16string& place : never) std::printf("    %s\n", ToUtf8(place).c_str());
  // Opening with "wb" empties an existing file. The summary has been printed by now, so a failure
  // from here on does not suppress it.
  std::FILE* out = std::fopen(Path.c_str(), "wb");
  const std::string lcov = Coverage.Lcov();
  if (out == nullptr) throw TFailure("cannot write " + Path);
  const bool written = std::fwrite(lcov.data(), 1, lcov.size(), out) == lcov.size();
  // fclose flushes what is still buffered, so a full disk may show only here. It stands first in
  // the condition so that the file is closed even when fwrite fell short.
  if (std::fclose(out) != 0 || !written) throw TFailure("cannot write " + Path);
  std::printf("lcov tracefile %s; draw it with: genhtml %s --output-directory coverage-html\n",
              Path.c_str(), Path.c_str());
}

}  // namespace

int RunReplay(int Argc, char** Argv) {
  TCommandSpec command;
  command.Name = "replay";
  command.Synopsis = "[OPTIONS] CHARACTER-FILE TRANSCRIPT...";
  command.About =
      "Plays conversations saved by \"kiv chat --record\", each with the settings it\n"
      "holds (seed, clock, flags, profile), from the variables it began with and on the\n"
      "character loaded afresh, and reports every turn whose answer differs as\n"
      "TRANSCRIPT:LINE. The character's variables file is left as it was. Exit status:\n"
      "0 every turn as recorded, 1 some differ, 2 a transcript or the character cannot\n"
      "be used.";
  command.Options = {{"trace", "", "explain each turn that differs (as chat's :why); default: off"},
                     {"coverage", "[=FILE]",
                      "report which entries answered at least once over\n"
                      "all the transcripts, per data set and per data\n"
                      "file, with the entries that never answered, and\n"
                      "write an lcov tracefile to FILE (draw it with:\n"
                      "genhtml FILE --output-directory coverage-html);\n"
                      "default: off; FILE defaults to coverage.info"}};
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
  command.MinArgs = 2;
  // No upper limit on transcripts; the minimum of 2 is the character and one transcript.
  command.MaxArgs = SIZE_MAX;
  const TArgs args(command, Argc, Argv);
  if (args.HelpAsked()) {
    PrintHelp(command);
    return 0;
  }
  const std::string& character = args.Positional()[0];
  // Lives outside the loop, so an entry answered in one transcript counts as answered for the
  // whole run.
  TCoverage coverage;
  const auto observe = [&](const TTurnResult& Turn, TSession& Session) {
    coverage.Note(Turn, Session.Character());
  };
  size_t turns = 0;
  size_t differ = 0;
  for (size_t i = 1; i < args.Positional().size(); ++i) {
    const std::string& path = args.Positional()[i];
    TReplayResult result;
    // Caught here because main would end with status 1, which for this command means that turns
    // differ; an unusable transcript or character must give 2.
    try {
      const TTranscript transcript = ReadTranscript(path);
      TReportPrinter errors(stderr, true);
      // The observer is passed only with --coverage; without it the call gets an empty one and
      // coverage stays untouched.
      result = ReplayTranscript(FromUtf8(character), transcript, path, errors,
                                args.Has("coverage") ? TTurnObserver(observe) : TTurnObserver());
    } catch (const TFailure& e) {
      std::fprintf(stderr, "kiv replay: %s\n", e.what());
      return 2;
    }
    for (const std::string& warning : result.LoadWarnings) {
      std::fprintf(stderr, "kiv replay: warning: %s\n", warning.c_str());
    }
    // Reported only: an unwritten variables file does not change the exit status.
    for (const std::string& why : result.NotSaved) {
      std::fprintf(stderr, "kiv replay: the variables file could not be written: %s\n",
                   why.c_str());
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
    turns += result.Turns;
    differ += result.Differences.size();
  }
  // Two transcripts of 5 and 7 turns with one difference between them print "12 turn(s), 1 differ"
  // and give status 1.
  std::printf("%zu turn(s), %zu differ\n", turns, differ);
  // Without the option there is no value and no report; a bare --coverage gives an empty value,
  // which selects coverage.info. A failed write throws outside the handler above, so it leaves
  // this function for main to print.
  if (const auto file = args.Value("coverage")) {
    ReportCoverage(coverage, file->empty() ? kCoverageFile : *file);
  }
  return differ == 0 ? 0 : 1;
}

}  // namespace kivtool
