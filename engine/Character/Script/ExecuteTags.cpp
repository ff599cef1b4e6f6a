// External program tags: ALLOWEXECUTE, SHELL:, ENTRUST, ENDENTRUST, RESULT.
//
// SHELL: and ENTRUST start something only while the character's execution
// switch (FAllowExecute) is on; the switch is checked before anything else.
// Paths and arguments come from R, as written; nothing of a tag ever passes
// through a shell (platform/Process.h starts programs from argument vectors).
//
// Choices made here:
// - SHELL: uses the desktop's "open" action (xdg-open), which reports success
//   through its exit status; "True" when it exited with 0 within 10 s.
// - ENTRUST writes the data folder into the command line with the platform's
//   own separators, so that a folder written the Windows way ("sub\") names,
//   for the program, the same result file that RESULT reads. A folder already
//   in that form is written unchanged.
#include "Character/Script/CharacterState.h"
#include "Character/Script/Tag.h"
#include "Utils/TextUtils.h"
#include "platform/Path.h"
#include "platform/Process.h"

namespace kiv::tags {
namespace {

const std::u16string ResultFileName = u"Result.txt";

// The part from the last "." after the last "\" and the last ":", dot
// included; empty when there is no such dot.
std::u16string Extension(const std::u16string& target) {
  size_t dot = target.find_last_of(u'.');
  size_t delimiter = target.find_last_of(u"\\:");
  if (dot == std::u16string::npos) return {};
  if (delimiter != std::u16string::npos && delimiter > dot) return {};
  return target.substr(dot);
}

std::u16string WithPlatformSeparators(std::u16string path) {
  for (char16_t& c : path) {
    if (platform::IsPathDelimiter(c)) c = platform::PathDelim;
  }
  return path;
}

}  // namespace

std::u16string AllowExecute(const TTag& tag) { return BooleanToText(tag.Character.FAllowExecute); }

std::u16string Shell(const TTag& tag) {
  std::u16string target = From(tag.R, 7);
  if (!tag.Character.FAllowExecute) return BooleanToText(false);
  if (LowerCaseAscii(Extension(target)) == u".exe") return BooleanToText(false);
  return BooleanToText(platform::ShellOpen(target, tag.Character.FDataFolder));
}

std::u16string EndEntrust(const TTag& tag) {
  return BooleanToText(tag.Character.FEntrustDone.exchange(false));
}

std::u16string Entrust(const TTag& tag) {
  TCharacterState& character = tag.Character;
  if (tag.P == 0) return {};
  if (!character.FAllowExecute) return BooleanToText(false);
  character.DisposeEntrust();
  std::u16string folder = WithPlatformSeparators(character.FDataFolder);
  std::u16string commandLine = folder + Sub(tag.R, 8, tag.P - 1) + u" \"" + folder +
                               ResultFileName + u"\" " + From(tag.R, tag.P + 1);
  return BooleanToText(character.StartEntrust(commandLine));
}

// A result file that exists but cannot be read makes the tag fail and stays
// for a later RESULT.
std::u16string Result(const TTag& tag) {
  return ReadFirstLineAndDelete(tag.Character.FDataFolder + ResultFileName);
}

}  // namespace kiv::tags
