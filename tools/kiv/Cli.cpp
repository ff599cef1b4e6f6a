// The command line of the subcommands; see Cli.h.
#include "Cli.h"

#include <algorithm>
#include <cstdio>

namespace kivtool {

// Turns the words after the subcommand into option values and positional arguments, judged against
// a TCommandSpec, and prints help from that same specification. The constructor makes one pass,
// stops at the first mistake by throwing, and counts the positional arguments only after the pass.
// Since --help ends it early, a caller must ask HelpAsked() before it indexes Positional().
TArgs::TArgs(const TCommandSpec& Spec, int Argc, char** Argv) {
  const std::string command = "kiv " + Spec.Name;
  bool optionsEnded = false;
  for (int i = 0; i < Argc; ++i) {
    std::string arg = Argv[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-' || arg == "-") {
      FPositional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      FHelp = true;
      return;
    }
    if (!arg.starts_with("--")) {
      throw TUsageError(command + ": unknown option " + arg + " (see " + command + " --help)");
    }
    std::string name = arg.substr(2);
    std::optional<std::string> inlineValue;
    // Only the first "=" splits, so --name=a=b gives the value a=b.
    if (const size_t eq = name.find('='); eq != std::string::npos) {
      inlineValue = name.substr(eq + 1);
      name.resize(eq);
    }
    const auto option = std::find_if(Spec.Options.begin(), Spec.Options.end(),
                                     [&](const TOptionSpec& o) { return o.Name == name; });
    if (option == Spec.Options.end()) {
      throw TUsageError(command + ": unknown option --" + name + " (see " + command + " --help)");
    }
    // The next word is not taken here: --coverage out.info stores an empty value and leaves
    // out.info positional, while --coverage=out.info stores it.
    if (option->Arg.starts_with("[=")) {
      FValues[name] = inlineValue.value_or("");
    } else if (option->Arg.empty()) {
      if (inlineValue) throw TUsageError(command + ": --" + name + " takes no value");
      FValues[name] = "";
    } else if (inlineValue) {
      FValues[name] = *inlineValue;
    } else if (i + 1 < Argc) {
      // The next word is taken whatever it looks like, even one beginning with "-"; the extra step
      // keeps the loop from reading it again.
      FValues[name] = Argv[++i];
    } else {
      throw TUsageError(command + ": --" + name + " needs a value " + option->Arg);
    }
  }
  if (FPositional.size() < Spec.MinArgs) {
    throw TUsageError(command + ": missing argument (usage: " + command + " " + Spec.Synopsis +
                      ")");
  }
  // More than MaxArgs entries exist here, so that index is valid and names the first surplus
  // argument.
  if (FPositional.size() > Spec.MaxArgs) {
    throw TUsageError(command + ": unexpected argument \"" + FPositional[Spec.MaxArgs] +
                      "\" (usage: " + command + " " + Spec.Synopsis + ")");
  }
}

std::optional<std::string> TArgs::Value(const std::string& Name) const {
  const auto it = FValues.find(Name);
  if (it == FValues.end()) return std::nullopt;
  return it->second;
}

void PrintHelp(const TCommandSpec& Spec) {
  std::printf("usage: kiv %s %s\n\n%s\n", Spec.Name.c_str(), Spec.Synopsis.c_str(),
              Spec.About.c_str());
  if (!Spec.Options.empty()) std::printf("\noptions:\n");
  for (const TOptionSpec& o : Spec.Options) {
    const bool glued = o.Arg.empty() || o.Arg.starts_with("[=");
    std::string head = "  --" + o.Name + (glued ? "" : " ") + o.Arg;
    // Help text starts after 26 characters: a head of 25 still gets one blank, a longer one puts
    // the help on the next line.
    if (head.size() < 26) {
      head.resize(26, ' ');
    } else {
      head += "\n" + std::string(26, ' ');
    }
    std::string help = o.Help;
    for (size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at + 1)) {
      help.insert(at + 1, std::string(26, ' '));
    }
    std::printf("%s%s\n", head.c_str(), help.c_str());
  }
  std::printf("  --help                  print this help and exit\n");
  if (!Spec.Details.empty()) std::printf("\n%s", Spec.Details.c_str());
}

}  // namespace kivtool
