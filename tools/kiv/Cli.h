// The command line of every subcommand: its options (each with the text of
// --help and its default), the parse, and the two kinds of failure.
//
// Options are "--name VALUE" or "--name=VALUE" for options with a value,
// "--name" for switches, "--name" or "--name=VALUE" for an optional value; "--" ends the options.
// "--help" prints the usage to standard output. A wrong command line is a TUsageError (exit status
// 2), a failure while working a TFailure (exit status 1); main prints either as one line on
// standard error.
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Failure.h"

namespace kivtool {

class TUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The analysis's failure is the command's too.
using TFailure = kiv::analysis::TFailure;

struct TOptionSpec {
  std::string Name;  // without "--"
  // Placeholder of the value; empty for a switch. "[=VALUE]": the value is
  // optional and given only as --name=VALUE.
  std::string Arg;
  std::string Help;  // what it does, with its default
};

struct TCommandSpec {
  std::string Name;      // "chat"
  std::string Synopsis;  // "[OPTIONS] [CHARACTER-FILE]"
  std::string About;     // one paragraph
  std::vector<TOptionSpec> Options;
  std::string Details;  // printed after the options
  size_t MinArgs = 0;
  size_t MaxArgs = 0;
};

class TArgs {
 public:
  // Throws TUsageError for an unknown option, a missing value or a wrong
  // number of arguments. HelpAsked() is true after "--help" (nothing else is
  // checked then).
  TArgs(const TCommandSpec& Spec, int Argc, char** Argv);

  bool HelpAsked() const { return FHelp; }
  bool Has(const std::string& Name) const { return FValues.count(Name) > 0; }
  std::optional<std::string> Value(const std::string& Name) const;
  const std::vector<std::string>& Positional() const { return FPositional; }

 private:
  bool FHelp = false;
  std::map<std::string, std::string> FValues;
  std::vector<std::string> FPositional;
};

void PrintHelp(const TCommandSpec& Spec);

}  // namespace kivtool
