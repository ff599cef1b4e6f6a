// kiv: the command for character authors. Each subcommand lives in its own
// file (Commands.h); this file only chooses one and prints what fails.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "Cli.h"
#include "Commands.h"

namespace {

// Picks the subcommand named by the first argument from a table, runs it and turns the outcome
// into the exit code. The table drives both the command list in the help and the dispatch, so one
// new row serves both. A subcommand's own result is returned unchanged; usage errors give 2 and
// the other exceptions caught give 1.
struct TSubcommand {
  const char* Name;
  int (*Run)(int, char**);
  const char* About;
};

constexpr TSubcommand kSubcommands[] = {
    {"chat", kivtool::RunChat,
     "talk to a character (line editing, :why, :whynot, :vars, --trace, --record)"},
    {"check", kivtool::RunCheck, "report what the engine passes over in silence, as file:line"},
    {"expand", kivtool::RunExpand, "expand TessalScript for a character"},
    {"replay", kivtool::RunReplay,
     "play recorded conversations: the turns that differ, the entries covered"},
    {"encrypt", kivtool::RunEncrypt, "encipher a knowledge data file"},
    {"decrypt", kivtool::RunDecrypt, "decipher a knowledge data file"},
#ifdef KIV_WITH_LSP
    {"lsp", kivtool::RunLsp, "the language server for editors, on standard input and output"},
#endif
};

void PrintUsage(std::FILE* Out) {
  std::fprintf(Out, "usage: kiv COMMAND [OPTIONS] [ARGUMENTS]\n\ncommands:\n");
  // Names are padded to nine columns; a longer one would push its description out of line.
  for (const TSubcommand& s : kSubcommands) std::fprintf(Out, "  %-9s %s\n", s.Name, s.About);
  std::fprintf(Out, "\n\"kiv COMMAND --help\" explains a command and its options.\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    PrintUsage(stderr);
    return 2;
  }
  const std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    PrintUsage(stdout);
    return 0;
  }
  for (const TSubcommand& s : kSubcommands) {
    if (command != s.Name) continue;
    try {
      // The program and command names are cut off, so "kiv check a.chr" runs RunCheck with argc 1
      // and argv[0] "a.chr".
      return s.Run(argc - 2, argv + 2);
    } catch (const kivtool::TUsageError& e) {
      // Printed without a prefix, since the text already names the command, as ReadTalkSettings
      // builds it.
      std::fprintf(stderr, "%s\n", e.what());
      return 2;
    } catch (const kivtool::TFailure& e) {
      std::fprintf(stderr, "kiv %s: %s\n", s.Name, e.what());
      return 1;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "kiv %s: %s\n", s.Name, e.what());
      return 1;
    }
  }
  std::fprintf(stderr, "kiv: unknown command \"%s\" (kiv --help lists the commands)\n",
               command.c_str());
  return 2;
}
