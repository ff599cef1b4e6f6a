// kiv chat: the conversation of the demonstration host at a terminal or
// through a pipe, with the author's prompt commands, the trace of each
// turn, and a transcript for kiv replay.
#include <langinfo.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "Check.h"
#include "Cli.h"
#include "Commands.h"
#include "LineInput.h"
#include "Report.h"
#include "Session.h"
#include "TalkOptions.h"
#include "Text.h"
#include "Transcript.h"
#include "Utils/NumberText.h"
#include "Utils/TextUtils.h"
#include "WhyNot.h"
#include "platform/Clock.h"
#include "platform/Environment.h"

namespace kivtool {

using namespace kiv::analysis;

namespace {

// Printed both by :help and, as the Details of ChatSpec, by the help of kiv chat. A command added
// to or renamed in TChat::Command must be changed here as well, since nothing ties the two
// together. The short forms :q and :exit are accepted there but not listed.
const char* const kCommandHelp =
    "prompt commands (a line that begins with \":\"; \"::\" says a line beginning with \":\"):\n"
    "  :why            explain the last turn (data set, entry file:line, pattern or\n"
    "                  condition, group, candidates, marks, normalised input, each\n"
    "                  control condition tried with what it expanded to, changes)\n"
    "  :whynot FILE:LINE\n"
    "                  why the entry read from FILE:LINE (FILE as the trace names it,\n"
    "                  or its name alone) did or did not answer the last turn: its\n"
    "                  set not selected or not asked, an earlier group's candidates,\n"
    "                  used up, where its pattern failed, what its condition\n"
    "                  expanded to\n"
    "  :vars [RANGE]   show the variables that are not at their initial value; RANGE\n"
    "                  is a slot or two joined by \"-\" (0-99; 50-99 persist)\n"
    "  :reset          set every variable back to its initial value (asks first)\n"
    "  :reload         release the character (saving its variables) and load it again\n"
    "  :flags [FLAGS]  show or set the data sets Think may use (as --flags)\n"
    "  :help           this list\n"
    "  :quit           end the conversation (as Ctrl-D, Ctrl-C or SIGTERM do); the\n"
    "                  character is released and its variables file written\n";

// Builds the one description that both the argument parser and PrintHelp work from. The options
// shared with other talking commands come first from TalkOptions, then the two that belong to chat
// are appended. No minimum number of arguments is set, because RunChat can take the character from
// the environment instead.
TCommandSpec ChatSpec() {
  TCommandSpec command;
  command.Name = "chat";
  command.Synopsis = "[OPTIONS] [CHARACTER-FILE]";
  command.About =
      "Talks to a character as the demonstration host does: each line goes to Think with\n"
      "the chosen data sets, the answer to ExpandTags, and the text is shown with its tag\n"
      "remnants removed. At a terminal the line can be edited (libedit, history with the\n"
      "arrow keys); from a pipe each line is one utterance. A character with no code page\n"
      "932 form is sent as one \"?\" (with a warning). \"(no answer)\" means Think gave\n"
      "nothing; \"(empty answer)\" an answer that expanded to nothing. The end of the\n"
      "input, :quit, Ctrl-C and SIGTERM release the character, which writes its variables\n"
      "file. CHARACTER-FILE defaults to $KIV_CHARACTER.";
  command.Options = TalkOptions();
  command.Options.push_back({"trace", "[=all]",
                             "explain every turn after its answer (as :why);\n"
                             "--trace=all also tells the fate of every entry of\n"
                             "the character (as :whynot); default: off"});
  command.Options.push_back(
      {"record", "FILE",
       "write the conversation to FILE as a transcript for kiv replay; it holds the\n"
       "options, the variables at the start, each utterance and answer. Without\n"
       "--seed and --now the run is fixed at a seed and the instant it starts, so\n"
       "the clock stands still while recording; default: no transcript"});
  command.Details = kCommandHelp;
  command.MaxArgs = 1;
  return command;
}

// libedit edits per character in the locale's encoding: make it UTF-8.
void UseUtf8Locale() {
  // Sets LC_CTYPE alone, so number formatting keeps the "C" rules whatever the user's locale is.
  // The user's own locale stays when its codeset is UTF-8; otherwise C.UTF-8 replaces it.
  std::setlocale(LC_CTYPE, "");
  // Copied into a string because the buffer nl_langinfo returns may be overwritten by a later
  // setlocale.
  const std::string codeset = nl_langinfo(CODESET);
  if (codeset != "UTF-8") std::setlocale(LC_CTYPE, "C.UTF-8");
}

// Turns engine line ends into terminal ones: "a\r\nb\rc" becomes "a\nb\nc". Working on UTF-8 bytes
// is sound, as no byte of a multi-byte character can equal a carriage return. Without this a lone
// CR would send the cursor back and overwrite the line.
std::string ForDisplay(const std::u16string& Text) {
  std::string out = ToUtf8(Text);
  std::string shown;
  for (size_t i = 0; i < out.size(); ++i) {
    // The CR of a CR LF pair is dropped and the LF then copied, so the pair gives one line break,
    // not two.
    if (out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n') continue;
    shown += out[i] == '\r' ? '\n' : out[i];
  }
  return shown;
}

// A character that keeps no variables says so whenever it loads, and a
// release that could not write them says why: the variables are lost.
void TellLoadWarnings(TSession& Session) {
  for (const std::string& warning : Session.Character().LoadWarnings()) {
    std::fprintf(stderr, "kiv chat: warning: %s\n", warning.c_str());
  }
}
// An empty optional means the release had nothing to complain of. Used after :reload and at the
// end of the run, the two places where the character is released.
void TellNotSaved(const std::optional<std::string>& Failure) {
  if (Failure) {
    std::fprintf(stderr, "kiv chat: the variables file could not be written: %s\n",
                 Failure->c_str());
  }
}

// Reads the argument of :vars: "" gives 0-99, "7" gives 7-7 and "50-59" gives that range. Anything
// else gives nullopt, such as "5-", "60-50", "0-100" or "1-2-3". The bounds checked here are what
// lets Vars index the variable arrays without a check of its own.
std::optional<std::pair<int, int>> ParseRange(const std::string& Text) {
  if (Text.empty()) return std::pair{0, 99};
  const size_t dash = Text.find('-');
  try {
    size_t used = 0;
    const int from = std::stoi(Text.substr(0, dash), &used);
    // std::stoi stops quietly at the first character it can't use, so "5x" would pass as 5.
    // Comparing the count it consumed with the whole length refuses such text.
    if (used != Text.substr(0, dash).size()) return std::nullopt;
    int to = from;
    if (dash != std::string::npos) {
      const std::string rest = Text.substr(dash + 1);
      to = std::stoi(rest, &used);
      if (used != rest.size()) return std::nullopt;
    }
    if (from < 0 || to > 99 || from > to) return std::nullopt;
    return std::pair{from, to};
  } catch (...) {
    // std::stoi throws when there is no number ("-5" has an empty part before its dash) and when
    // the number overflows; both count as a malformed range.
    return std::nullopt;
  }
}

// Turn prints what :why prints after each answer; All prints that and then the fate of every
// entry.
enum class TTrace { Off, Turn, All };

// The conversation loop. Run reads lines and sends each to Say, which talks to the session and
// keeps the result in FLast, or to Command, whose :why and :whynot look back at that result.
// Whatever changes the course of the talk (utterances, :reset, :reload, :flags) is also written to
// the transcript, in the order it happened, so that a replay meets the same state.
class TChat {
 public:
  // Keeps references and a plain pointer and owns none of them, so the session, the input and the
  // transcript must outlive the chat. A null Record means that nothing is recorded.
  TChat(TSession& Session, TLineInput& Input, TTrace Trace, TTranscriptWriter* Record)
      : FSession(Session), FInput(Input), FTrace(Trace), FRecord(Record) {}

  void Run() {
    if (FInput.Interactive()) {
      std::printf("%s: talking to %s (:help lists the commands, Ctrl-D ends)\n", "kiv chat",
                  ToUtf8(FSession.Name()).c_str());
    }
    // Ends when Read gives no line or when Command returns false. An empty line is not skipped: it
    // goes to Say as an empty utterance.
    while (auto line = FInput.Read("> ")) {
      std::u16string text = FromUtf8(*line);
      // The double colon must be tested first, since such a line also begins with a single one.
      // One colon is removed, so "::why" says ":why" to the character.
      if (text.starts_with(u"::")) {
        text.erase(0, 1);
      } else if (text.starts_with(u":")) {
        if (!Command(*line)) break;
        continue;
      }
      Say(text);
    }
    // Moves off the prompt line, so that what follows starts on a line of its own.
    if (FInput.Interactive()) std::printf("\n");
  }

 private:
  void Say(const std::u16string& Text) {
    std::vector<std::u16string> lost;
    // The engine is given the text as it survives code page 932, and each character that did not
    // survive is warned about before the answer appears.
    const std::u16string sent = ThroughCodePage(Text, &lost);
    for (const std::u16string& ch : lost) {
      std::fprintf(stderr,
                   "kiv chat: warning: \"%s\" has no code page 932 form; it is sent as \"?\"\n",
                   ToUtf8(ch).c_str());
    }
    // Must be set before Why and EveryFate below, which explain the turn held here. A new turn
    // belongs to the character as now loaded, so :whynot may be used again after a reload.
    FLast = FSession.Talk(sent);
    FReloaded = false;
    if (FLast->NoAnswer()) {
      std::printf("(no answer)\n");
    } else if (FLast->Shown.empty()) {
      std::printf("%s: (empty answer)\n", ToUtf8(FSession.Name()).c_str());
    } else {
      std::printf("%s: %s\n", ToUtf8(FSession.Name()).c_str(), ForDisplay(FLast->Shown).c_str());
    }
    if (FTrace != TTrace::Off) Why();
    if (FTrace == TTrace::All) {
      for (const std::u16string& line : EveryFate(FSession.Character(), *FLast)) {
        std::printf("  | %s\n", ForDisplay(line).c_str());
      }
    }
    // Standard output to a pipe is buffered in blocks; without the flush a program that waits for
    // each answer before it sends the next line would hang.
    std::fflush(stdout);
    if (FRecord != nullptr) {
      // The transcript keeps "no answer" (nullopt) apart from an answer that expanded to nothing
      // (an empty string). It gets the text as the session gave it, without the line-end changes
      // of ForDisplay.
      FRecord->Say(FLast->Said, FLast->NoAnswer() ? std::nullopt : std::optional(FLast->Shown));
    }
  }

  void Why() {
    if (!FLast) {
      std::printf("  nothing said yet\n");
      return;
    }
    for (const std::u16string& line : FSession.Explain(*FLast)) {
      std::printf("  | %s\n", ForDisplay(line).c_str());
    }
  }

  void WhyNot(const std::string& Place) {
    const size_t colon = Place.rfind(':');
    const std::optional<uint32_t> line = colon == std::string::npos || colon == 0
                                             ? std::nullopt
                                             : ParseLine(Place.substr(colon + 1));
    if (!line) {
      std::printf("  :whynot takes FILE:LINE, where an entry was read (as the trace names it)\n");
      return;
    }
    // After a reload the entries that the last turn refers to no longer exist, so it can't be
    // compared with the entries now loaded; another utterance is needed first.
    if (!FLast || FReloaded) {
      std::printf("  nothing said yet%s\n", FReloaded ? " since the reload" : "");
      return;
    }
    const auto entries = FindEntries(FSession.Character(), FromUtf8(Place.substr(0, colon)), *line);
    if (entries.empty()) {
      std::printf("  no entry of the character was read from %s\n", Place.c_str());
    }
    // One place can match several entries, and each is explained in turn.
    for (const TEntryRef& entry : entries) {
      for (const std::u16string& text :
           kiv::analysis::WhyNot(FSession.Character(), *FLast, entry)) {
        std::printf("  | %s\n", ForDisplay(text).c_str());
      }
    }
  }

  // A line number, 1 or more.
  static std::optional<uint32_t> ParseLine(const std::string& Text) {
    // Digits are checked beforehand because std::stoul would accept leading blanks and a sign, and
    // would wrap "-1" to a huge number.
    if (Text.empty() || Text.find_first_not_of("0123456789") != std::string::npos) {
      return std::nullopt;
    }
    // A long run of digits makes std::stoul throw; a value above UINT32_MAX, or 0, falls through.
    // All of these end in nullopt.
    try {
      const unsigned long n = std::stoul(Text);
      if (n >= 1 && n <= UINT32_MAX) return static_cast<uint32_t>(n);
    } catch (...) {
    }
    return std::nullopt;
  }

  void Vars(const std::string& RangeText) {
    const auto range = ParseRange(RangeText);
    if (!range) {
      std::printf("  :vars takes a slot or a range such as 50-59 (0-99)\n");
      return;
    }
    const TVariables v = FSession.Variables();
    int shown = 0;
    for (int i = range->first; i <= range->second; ++i) {
      std::string line;
      // Slots are named with two digits, so slot 7 appears as MEMO07, COUNT07 and FLAG07.
      const std::string nn = (i < 10 ? "0" : "") + std::to_string(i);
      if (!v.Text[i].empty()) line += "  MEMO" + nn + " \"" + ForDisplay(v.Text[i]) + "\"";
      if (v.Number[i] != 0) line += "  COUNT" + nn + " " + ToUtf8(kiv::RealToText(v.Number[i]));
      if (v.Flag[i]) line += "  FLAG" + nn + " True";
      // A slot whose text, number and flag are all at their initial values is left out and not
      // counted in shown.
      if (line.empty()) continue;
      std::printf("  %2d%s%s\n", i, i >= 50 ? "*" : " ", line.c_str());
      ++shown;
    }
    if (shown == 0) {
      std::printf("  every variable of %d-%d is at its initial value (empty, 0, False)\n",
                  range->first, range->second);
    } else {
      std::printf("  (* persists in the variables file; the rest are empty, 0, False)\n");
    }
  }

  // False to end the conversation.
  bool Command(const std::string& Line) {
    const size_t blank = Line.find(' ');
    // The name runs from after the colon to the first blank: in ":vars 50-59" the blank is at 5,
    // so four characters, "vars", are taken and the argument is "50-59".
    const std::string name =
        Line.substr(1, blank == std::string::npos ? std::string::npos : blank - 1);
    std::string arg = blank == std::string::npos ? "" : Line.substr(blank + 1);
    while (!arg.empty() && arg.back() == ' ') arg.pop_back();
    if (name == "quit" || name == "q" || name == "exit") return false;
    if (name == "why") {
      Why();
    } else if (name == "whynot") {
      WhyNot(arg);
    } else if (name == "vars") {
      Vars(arg);
    } else if (name == "reset") {
      // The transcript gets the command after the user has agreed and the reset is done; a refusal
      // leaves no trace in it.
      if (FInput.Confirm("  set every variable (0-99) back to empty, 0, False?")) {
        FSession.ResetVariables();
        if (FRecord != nullptr) FRecord->Command("reset");
        std::printf("  every variable is back at its initial value\n");
      } else {
        std::printf("  nothing changed\n");
      }
    } else if (name == "reload") {
      TReportPrinter errors(stderr, true);
      std::optional<std::string> notSaved;
      // A load that fails leaves no character to talk to, so the conversation ends. A failure to
      // save is different: it comes back as a value, is reported below, and the talk goes on.
      try {
        notSaved = FSession.Reload(&errors);
      } catch (const TFailure& e) {
        std::fprintf(stderr, "kiv chat: %s\n", e.what());
        return false;
      }
      if (FRecord != nullptr) FRecord->Command("reload");
      FReloaded = true;
      TellNotSaved(notSaved);
      TellLoadWarnings(FSession);
      std::printf("  reloaded %s (variables %s)\n", ToUtf8(FSession.Path()).c_str(),
                  notSaved ? "not saved, read back as they were" : "saved and read back");
    } else if (name == "flags") {
      if (!arg.empty()) {
        const auto flags = ParseFlags(arg);
        if (!flags) {
          std::printf("  :flags takes 0-255 or names (all, control, a, b, c, data01 ... datac2)\n");
          // A malformed argument leaves the flags as they were, and returning true keeps the
          // conversation going.
          return true;
        }
        FFlagsChanged(*flags);
      }
      // Read back from the session, so the line shows the flags in force, whether or not they were
      // just changed.
      std::printf("  flags: %s\n", FlagsText(FSession.Flags()).c_str());
    } else if (name == "help") {
      std::printf("%s", kCommandHelp);
    } else {
      std::printf(
          "  unknown command :%s (:help lists them; \"::\" says a line beginning with \":\")\n",
          name.c_str());
    }
    std::fflush(stdout);
    return true;
  }

  // Written to the transcript as a number even when names were typed, so the recorded form is the
  // same for both.
  void FFlagsChanged(int32_t Flags) {
    FSession.SetFlags(Flags);
    if (FRecord != nullptr) FRecord->Command("flags " + std::to_string(Flags));
  }

  TSession& FSession;
  TLineInput& FInput;
  TTrace FTrace;
  TTranscriptWriter* FRecord;
  // Empty until the first utterance. It survives :reload, which is why FReloaded is needed beside
  // it.
  std::optional<TTurnResult> FLast;
  bool FReloaded = false;  // the entries of FLast are gone
};

}  // namespace

// Settles options and character path, then checks, loads, records the starting state, talks and
// releases, in that order. Usage errors are thrown, not handled here.
int RunChat(int Argc, char** Argv) {
  const TCommandSpec command = ChatSpec();
  const TArgs args(command, Argc, Argv);
  if (args.HelpAsked()) {
    PrintHelp(command);
    return 0;
  }
  TTalkSettings settings = ReadTalkSettings(args, "chat");
  TTrace trace = TTrace::Off;
  // A bare --trace arrives as an empty value, which is why emptiness means Turn here and not
  // "absent".
  if (const auto value = args.Value("trace")) {
    if (!value->empty() && *value != "all") {
      throw TUsageError("kiv chat: --trace takes no value or =all, not \"" + *value + "\"");
    }
    trace = value->empty() ? TTrace::Turn : TTrace::All;
  }
  std::string path;
  if (!args.Positional().empty()) {
    // A file named on the command line wins over KIV_CHARACTER, and an empty variable counts as
    // unset.
    path = args.Positional()[0];
  } else if (const char* env = std::getenv("KIV_CHARACTER"); env != nullptr && *env != '\0') {
    path = env;
  } else {
    throw TUsageError("kiv chat: no character file (give CHARACTER-FILE or set KIV_CHARACTER)");
  }
  UseUtf8Locale();

  std::optional<TTranscriptWriter> record;
  if (auto file = args.Value("record")) {
    // Must come before the session is made and before SettingsAsOptions, so that the run and its
    // transcript use the same seed and instant. Values given by the user are kept.
    if (!settings.Seed) settings.Seed = kiv::platform::RandomSeedNow();
    if (!settings.Now) settings.Now = kiv::platform::NowLocal();
    record.emplace(*file);
  }
  // The findings are counted by kiv check's own function, so both commands
  // give one count; the load below prints the errors that stop it.
  TReportPrinter findings(nullptr);
  CheckCharacter(FromUtf8(path), findings);
  TReportPrinter errors(stderr, true);
  TSession session(FromUtf8(path), settings, &errors);
  if (findings.Errors() > 0) {
    std::fprintf(stderr,
                 "kiv chat: %s loaded with %d error(s) and %d warning(s); kiv check lists them\n",
                 path.c_str(), findings.Errors(), findings.Warnings());
  } else if (findings.Warnings() > 0) {
    std::fprintf(stderr, "kiv chat: %s loaded with %d warning(s); kiv check lists them\n",
                 path.c_str(), findings.Warnings());
  }
  TellLoadWarnings(session);
  if (record) {
    record->Comment("kiv chat transcript of " + path +
                    "; play it with: kiv replay CHARACTER-FILE THIS-FILE");
    for (const auto& [name, value] : SettingsAsOptions(settings)) record->Option(name, value);
    // Taken after the load and before the first utterance, so it includes what the variables file
    // restored. Variables at their initial value are not written.
    const TVariables v = session.Variables();
    for (int i = 0; i < kiv::TCharacterState::kVariableCount; ++i) {
      const std::u16string nn = (i < 10 ? u"0" : u"") + Decimal(i);
      if (!v.Text[i].empty()) record->Variable(u"MEMO" + nn, v.Text[i]);
      if (v.Number[i] != 0) record->Variable(u"COUNT" + nn, kiv::RealToText(v.Number[i]));
      if (v.Flag[i]) record->Variable(u"FLAG" + nn, u"True");
    }
  }
  {
    // The inner block ends the line input and the chat before the character is released.
    TLineInput input;
    TChat chat(session, input, trace, record ? &*record : nullptr);
    chat.Run();
  }
  // Released explicitly, so that a failure to write the variables can still be told to the user.
  TellNotSaved(session.Release());
  const int signal = TLineInput::Signal();
  // Follows the shell's convention for a program ended by a signal: Ctrl-C (SIGINT, 2) gives 130
  // and SIGTERM (15) gives 143.
  return signal != 0 ? 128 + signal : 0;
}

}  // namespace kivtool
