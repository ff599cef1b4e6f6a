// The subcommands of kiv, each a function of its arguments (those after the
// subcommand's name) giving the exit status. They throw TUsageError or
// TFailure (Cli.h) for main to print.
#pragma once

namespace kivtool {

int RunChat(int Argc, char** Argv);
int RunCheck(int Argc, char** Argv);
int RunExpand(int Argc, char** Argv);
int RunReplay(int Argc, char** Argv);
int RunEncrypt(int Argc, char** Argv);
int RunDecrypt(int Argc, char** Argv);
#ifdef KIV_WITH_LSP
int RunLsp(int Argc, char** Argv);
#endif

}  // namespace kivtool
