// kiv replay: a saved conversation played again, each turn that differs
// reported; an author's regression test.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "Cli.h"
#include "Commands.h"
#include "Report.h"
#include "Session.h"
#include "Text.h"
#include "Transcript.h"
#include "Utils/CharacterFile.h"
#include "Utils/NumberText.h"
#include "Utils/TextUtils.h"
#include "VariablesFile.h"
#include "platform/Path.h"

namespace kivtool {

namespace {

TTalkSettings SettingsOf(const TTranscript& T, const std::string& Path) {
  std::vector<std::string> words;
  for (const auto& [name, value] : T.Options) {
    words.push_back("--" + name);
    if (!value.empty()) words.push_back(value);
  }
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  TCommandSpec command;
  command.Name = "replay";
  command.Options = TalkOptions();
  try {
    const TArgs args(command, static_cast<int>(argv.size()), argv.data());
    return ReadTalkSettings(args, "replay");
  } catch (const TUsageError& e) {
    throw TFailure(Path + ": " + e.what());
  }
}

TVariables VariablesOf(const TTranscript& T, const std::string& Path) {
  TVariables v;
  for (const auto& variable : T.Variables) {
    // Plain names, since the lambda below captures them.
    const std::u16string& name = variable.first;
    const std::u16string& value = variable.second;
    const auto slot = [&](size_t prefix) {
      int n = -1;
      if (name.size() == prefix + 2) {
        n = (name[prefix] - u'0') * 10 + (name[prefix + 1] - u'0');
      }
      if (n < 0 || n > 99) throw TFailure(Path + ": no variable \"" + ToUtf8(name) + "\"");
      return static_cast<size_t>(n);
    };
    if (name.starts_with(u"MEMO")) {
      v.Text[slot(4)] = value;
    } else if (name.starts_with(u"COUNT")) {
      long double number = 0;
      if (!kiv::TryTextToReal(value, number)) {
        throw TFailure(Path + ": " + ToUtf8(name) + " \"" + ToUtf8(value) + "\" is no number");
      }
      v.Number[slot(5)] = static_cast<double>(number);
    } else if (name.starts_with(u"FLAG")) {
      v.Flag[slot(4)] = kiv::NormalizeText(value) == u"TRUE";
    } else {
      throw TFailure(Path + ": no variable \"" + ToUtf8(name) + "\"");
    }
  }
  return v;
}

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
  int differ = 0;
  size_t turns = 0;
  try {
    const TTranscript transcript = ReadTranscript(path);
    const TTalkSettings settings = SettingsOf(transcript, path);
    const TVariables start = VariablesOf(transcript, path);
    const std::u16string characterPath = FromUtf8(character);
    TVariablesFileGuard guard(characterPath);
    TReportPrinter errors(stderr, true);
    TSession session(characterPath, settings, &errors);
    session.SetVariables(start);
    for (const TStep& step : transcript.Steps) {
      if (step.Kind == TStep::Reset) {
        session.ResetVariables();
        continue;
      }
      if (step.Kind == TStep::Flags) {
        const auto flags = ParseFlags(step.Value);
        if (!flags) {
          throw TFailure(path + ":" + std::to_string(step.Line) + ": \"! flags\" takes 0-255");
        }
        session.SetFlags(*flags);
        continue;
      }
      if (step.Kind == TStep::Reload) {
        session.Reload(&errors);
        continue;
      }
      ++turns;
      const TTurnResult turn = session.Talk(step.Said);
      const std::optional<std::u16string> got =
          turn.NoAnswer() ? std::nullopt : std::optional(turn.Shown);
      if (got == step.Answer) continue;
      ++differ;
      std::printf("%s:%d: turn %zu differs: said \"%s\"\n  expected %s\n  got      %s\n",
                  path.c_str(), step.Line, turns, Escape(step.Said).c_str(),
                  Shown(step.Answer).c_str(), Shown(got).c_str());
      if (args.Has("trace")) {
        for (const std::u16string& line : session.Explain(turn)) {
          std::printf("  | %s\n", ToUtf8(line).c_str());
        }
      }
    }
  } catch (const TFailure& e) {
    std::fprintf(stderr, "kiv replay: %s\n", e.what());
    return 2;
  }
  std::printf("%zu turn(s), %d differ\n", turns, differ);
  return differ == 0 ? 0 : 1;
}

}  // namespace kivtool
