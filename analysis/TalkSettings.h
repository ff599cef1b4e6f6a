// The settings of a conversation shared by "kiv chat", "kiv replay" and the
// other hosts of the analysis: the user profile, the execution switch, the
// data-set flags, the fixed random seed and clock, and the treatment of tag
// remnants.
//
// They are written as options by name ("handle", "seed", "now", ...), the
// names of kiv chat's options and of a transcript's "option" lines. A
// profile value that is not given is not sent to the character (it keeps
// the engine's initial value); a value that does not read is a TFailure,
// never replaced by another.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kiv::analysis {

struct TTalkSettings {
  std::optional<std::u16string> Handle, Nickname, FamilyName, GivenName;
  std::optional<bool> Male;
  std::optional<std::u16string> Birthday;  // yyyy/mm/dd, checked
  bool AllowExecute = false;
  int32_t Flags = 255;
  std::optional<uint32_t> Seed;  // fixes the random draws
  std::optional<double> Now;     // fixes the local clock (date-time value)
  bool KeepRemnants = false;
};

// Options by name with their values (empty for a switch), in order.
using TOptionList = std::vector<std::pair<std::string, std::string>>;

// The names of the options that set them.
const std::vector<std::string>& TalkOptionNames();

// Reads them. Throws TFailure, its message naming the option as "--NAME",
// for an unknown name, a value that does not read, or --male with --female.
TTalkSettings ReadTalkSettings(const TOptionList& Options);

// The options that give Settings again, for a transcript.
TOptionList SettingsAsOptions(const TTalkSettings& Settings);

// "--flags": a number 0 to 255, or the names "all" (255), "control" (data01
// and data02), "a", "b", "c" (both sets of that kind), or set names
// ("data01" ... "datac2"), joined with "+" or ",". Nothing when it does not
// read.
std::optional<int32_t> ParseFlags(const std::string& Text);
std::string FlagsText(int32_t Flags);

// "yyyy/mm/dd hh:nn[:ss]" or "yyyy/mm/dd" as a date-time value.
std::optional<double> ParseNow(const std::string& Text);
std::string NowText(double Value);

}  // namespace kiv::analysis
