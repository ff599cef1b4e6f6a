// The command-line options of a conversation; see TalkOptions.h.
#include "TalkOptions.h"

#include "Failure.h"

namespace kivtool {

// Lists the conversation options for a command's help and turns the ones given into settings.
// ReadTalkSettings gathers them as name and value pairs, hands the list to the reader of the same
// name in kiv::analysis, which judges the values, and turns that reader's TFailure into a usage
// error.
std::vector<TOptionSpec> TalkOptions() {
  return {
      {"handle", "NAME", "the user's handle name (user.handlename); default: not sent (empty)"},
      {"nickname", "NAME", "the user's nickname (user.nickname); default: not sent (empty)"},
      {"family-name", "NAME", "the user's family name (user.myoji); default: not sent (empty)"},
      {"given-name", "NAME", "the user's given name (user.namae); default: not sent (empty)"},
      {"male", "", "the user is male (user.sex true); default: not sent (false)"},
      {"female", "", "the user is female (user.sex false); default: not sent (false)"},
      {"birthday", "YYYY/MM/DD",
       "the user's birthday (user.birthday); a value that is no date is an error;\n"
       "default: not sent (1899/12/30)"},
      {"allow-execute", "",
       "let the character run external programs (SHELL:, ENTRUST); default: off"},
      {"flags", "FLAGS",
       "data sets Think may use: 0-255, or all, control, a, b, c, data01 ... datac2\n"
       "joined with + (for example control+b); default: all (255)"},
      {"seed", "N",
       "fix the random draws (0-86399999): turn k reseeds with N+k, so a run can\n"
       "be repeated; default: the clock"},
      {"now", "\"YYYY/MM/DD HH:NN[:SS]\"",
       "fix the local clock (dates, times, the weekday) at this instant; default: the\n"
       "real clock"},
      {"keep-remnants", "",
       "show answers with their tag remnants ({...}); default: remnants removed"},
  };
}

kiv::analysis::TTalkSettings ReadTalkSettings(const TArgs& Args, const std::string& Command) {
  kiv::analysis::TOptionList options;
  // The list follows the order of TalkOptionNames, not of the command line, and leaves out options
  // not given. An option in the table above but missing from TalkOptionNames would never reach the
  // reader.
  for (const std::string& name : kiv::analysis::TalkOptionNames()) {
    if (auto value = Args.Value(name)) options.emplace_back(name, *value);
  }
  try {
    return kiv::analysis::ReadTalkSettings(options);
  } catch (const kiv::analysis::TFailure& e) {
    // The command prefix is added here because main prints a usage error's text as it stands.
    throw TUsageError("kiv " + Command + ": " + e.what());
  }
}

}  // namespace kivtool
