// External program tags: ALLOWEXECUTE, SHELL:, ENTRUST, ENDENTRUST, RESULT.
//
// SHELL: and ENTRUST start something only while the character's execution
// switch (FAllowExecute) is on; the switch is checked before anything else.
// Paths and arguments come from R, as written; nothing of a tag ever passes
// through a shell (platform/Process.h starts programs from argument vectors).
//
// Choices made here:
// - SHELL: hands the document to the desktop's "open" action (xdg-open) and
//   returns at once, as the Windows shell does: "True" when the opener was
//   started. Whether the opener then finds a program for the document is
//   not waited for (without a desktop it would run that program in the
//   foreground and hold the host's thread).
// - RESULT fails (the empty value) and leaves the result file while the
//   program that ENTRUST started and its watcher still watches is running.
//   A program that is no longer watched (its watcher was replaced by a later
//   ENTRUST) is not known to the engine any more and holds nothing back.
// - ENTRUST writes the data folder into the program's path and the result
//   path with the platform's own separators, so that a folder written the
//   Windows way ("sub\") names, for the program, the same result file that
//   RESULT reads. A folder already in that form is written unchanged.
// - The program is the data folder and the program name as one path, blanks
//   included: a file that happens to name a shorter start of that path (the
//   folder "/x/ent dir/" and a program "/x/ent") is never started instead.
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
  std::u16string program = folder + Sub(tag.R, 8, tag.P - 1);
  std::u16string arguments = u"\"" + folder + ResultFileName + u"\" " + From(tag.R, tag.P + 1);
  return BooleanToText(character.StartEntrust(program, arguments));
}

// A result file that exists but cannot be read makes the tag fail and stays
// for a later RESULT. So does one while the watched program still runs: a
// program may create its result file at its start and write it at its end,
// and POSIX has no share lock to tell that it still holds the file open;
// reading and deleting it then would lose the result (the program's write
// would go into the deleted file). A result longer than the expansion can
// still insert is refused there, so its file stays as well.
std::u16string Result(const TTag& tag) {
  if (tag.Character.EntrustedProgramRunning()) return {};
  return ReadFirstLineAndDelete(tag.Character.FDataFolder + ResultFileName, tag.InsertRoom);
}

}  // namespace kiv::tags
