// The persistent variables file: slots 50 to 99 of the three variable arrays,
// one value per line, enciphered with the character's name.
#include "Character/Character.h"
#include "Utils/Crypt.h"
#include "Utils/NumberText.h"
#include "Utils/TextUtils.h"
#include "platform/CodePage.h"
#include "platform/Path.h"
#include "platform/TextFile.h"

namespace kiv {

namespace {

constexpr int kFirstPersistent = 50;
constexpr int kPersistentCount = TCharacterState::kVariableCount - kFirstPersistent;
constexpr std::size_t kLineCount = 3 * kPersistentCount;

// One line per value: a control character becomes a blank, so no value can
// break its line or shift the lines after it.
std::string LineOf(std::u16string Text) {
  for (char16_t& c : Text) {
    if (c < u' ') c = u' ';
  }
  return platform::UnicodeToAnsi(Text);
}

}  // namespace

std::u16string TCharacter::VariablesFileName() const {
  return FCharacterFile->ExpandPath(
      platform::ChangeFileExt(platform::ExtractFileName(FFileName), u".tvs"));
}

void TCharacter::SaveVariables() {
  if (FFileName.empty() || !FKeepsVariables) return;
  platform::TStringList lines;
  lines.reserve(kLineCount + 1);
  for (int i = kFirstPersistent; i < kVariableCount; ++i) lines.push_back(LineOf(TextVar[i]));
  for (int i = kFirstPersistent; i < kVariableCount; ++i) {
    lines.push_back(platform::UnicodeToAnsi(RealToText(NumVar[i])));
  }
  for (int i = kFirstPersistent; i < kVariableCount; ++i) {
    lines.push_back(platform::UnicodeToAnsi(BooleanToText(FlagVar[i])));
  }
  TCrypt crypt(cmEncrypt);
  // The header can carry no control character (the cipher writes it as a
  // blank), so the lines are keyed with the name as the header will hold it.
  crypt.SetKey(LineOf(FName));
  crypt.CryptList(lines);
  platform::WriteLines(VariablesFileName(), lines);
}

void TCharacter::SaveVariablesBeforeRelease() {
  if (FName.empty() || FSavedForRelease) return;
  FSavedForRelease = true;
  SaveVariables();
}

// The deciphered lines of the variables file, which is first made from the
// current values when it does not exist.
platform::TStringList TCharacter::ReadVariablesFile() {
  const std::u16string path = VariablesFileName();
  if (!platform::FileExists(path)) SaveVariables();
  // Lines past the format's are never used: a file with a huge tail costs
  // what its head costs.
  platform::TStringList lines = platform::ReadLines(path, kLineCount + 1);
  if (TCrypt::IsEncryptedList(lines)) {
    TCrypt crypt(cmDecrypt);
    crypt.SetKey(TCrypt::ReadFileKey(lines));
    crypt.CryptList(lines);
  }
  return lines;
}

void TCharacter::LoadVariables() {
  platform::TStringList lines;
  if (FKeepsVariables) lines = ReadVariablesFile();

  TextVar.fill(std::u16string());
  NumVar.fill(0);
  FlagVar.fill(false);
  if (lines.size() < kLineCount) return;

  for (int i = 0; i < kPersistentCount; ++i) {
    TextVar[kFirstPersistent + i] = platform::AnsiToUnicode(lines[i]);
    // A number the engine wrote near the largest double rounds beyond it in
    // its 15 digits; such a line reads as the largest double of its sign.
    double number = 0;
    if (TryTextToDoubleSaturated(platform::AnsiToUnicode(lines[kPersistentCount + i]), number)) {
      NumVar[kFirstPersistent + i] = number;
    }
    FlagVar[kFirstPersistent + i] =
        TextToBoolean(platform::AnsiToUnicode(lines[2 * kPersistentCount + i]));
  }
}

}  // namespace kiv
