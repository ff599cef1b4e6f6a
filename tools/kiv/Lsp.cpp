// kiv lsp: the language server on standard input and output (lsp/).
#include <cstdio>
#include <iostream>

#include "Cli.h"
#include "Commands.h"
#include "Server.h"

namespace kivtool {

int RunLsp(int Argc, char** Argv) {
  TCommandSpec command;
  command.Name = "lsp";
  command.Synopsis = "";
  command.About =
      "Runs the language server for character authors: the Language Server Protocol\n"
      "(3.17) on standard input and output, for an editor to start. It reports what\n"
      "kiv check reports as the author types, and answers hover, completion, go to\n"
      "definition, find references and document symbols; the commands kiv.check,\n"
      "kiv.expand, kiv.talk and kiv.reload check, expand and talk to the character.";
  command.MinArgs = command.MaxArgs = 0;
  const TArgs args(command, Argc, Argv);
  if (args.HelpAsked()) {
    PrintHelp(command);
    return 0;
  }
  // The protocol owns standard output: nothing else may write there.
  std::ios::sync_with_stdio(false);
  return kiv::lsp::Serve(std::cin, std::cout);
}

}  // namespace kivtool
