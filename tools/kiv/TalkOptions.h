// The command-line options of a conversation ("kiv chat", "kiv replay"):
// their help texts, and the settings they give (TalkSettings.h of the
// analysis reads the values).
#pragma once

#include <string>
#include <vector>

#include "Cli.h"
#include "TalkSettings.h"

namespace kivtool {

// The options, for a command's option list.
std::vector<TOptionSpec> TalkOptions();

// Reads them; a value that does not read is a TUsageError naming Command.
kiv::analysis::TTalkSettings ReadTalkSettings(const TArgs& Args, const std::string& Command);

}  // namespace kivtool
