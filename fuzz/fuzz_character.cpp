// The character file, and a whole load / Think / ExpandTags / release /
// reload cycle with a fuzzed variables file.
//
// Input: a mode byte, then
//  - mode even: the variables file's bytes, a NUL, and texts (NUL separated)
//    put into the persistent slots before the release;
//  - mode odd: the character file's bytes (its data files exist).
// Checked on every input:
//  - any variables file loads (only a file that cannot be read fails a load);
//  - after the release and a reload, slots 50 to 99 hold what they held
//    (texts as the file can carry them: control characters as blanks,
//    characters without a code page 932 form as "?"; numbers as written
//    with 15 digits), slots 0 to 49 are empty, and the file has 151 lines;
//  - a character file either builds a character or fails with the engine's
//    own errors, and a built character thinks, expands and releases.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "Character/Character.h"
#include "Errors.h"
#include "FuzzSupport.h"
#include "Utils/NumberText.h"
#include "character/CharacterFolder.h"
#include "platform/Environment.h"

namespace {

using namespace kiv;

const DataSetSelection kAll = DataSetSelection().set();

std::u16string AsStored(const std::u16string& text) {
  std::u16string blanked = text;
  for (char16_t& c : blanked) c = c < 32 ? u' ' : c;
  return platform::AnsiToUnicode(platform::UnicodeToAnsi(blanked));
}

std::u16string NumberAsStored(double value) {
  return std::isfinite(value) ? RealToText(value) : u"0";
}

void Converse(TCharacter& character, const std::u16string& said) {
  character.ExpandScript(character.ThinkCore(said, kAll));
  character.ExpandScript(u"{MEMO53:{MEMO50}}{FLAG99:TRUE}{COUNT98+}" + said);
}

void VariablesCycle(const test::TempDir& dir, std::string_view rest) {
  dir.WriteBytes("data/tess.tvs", std::string(fuzz::TakeUntil(rest, '\0')));
  std::unique_ptr<TCharacter> character;
  try {
    character = std::make_unique<TCharacter>(dir.File("tess.chr"));
  } catch (const std::exception& e) {
    KIV_FUZZ_CHECK(false, "the variables file failed the load: %s", e.what());
  }
  for (int slot = 50; !rest.empty() && slot < 100; ++slot) {
    const std::u16string text = fuzz::Text(fuzz::TakeUntil(rest, '\0'));
    character->TextVar[slot] = text;
    long double number = 0;
    if (TryTextToReal(text, number)) character->NumVar[slot] = static_cast<double>(number);
  }
  Converse(*character, u"天気");

  std::array<std::u16string, 150> before;
  for (int i = 0; i < 50; ++i) {
    before[i] = AsStored(character->TextVar[50 + i]);
    before[50 + i] = NumberAsStored(character->NumVar[50 + i]);
    before[100 + i] = character->FlagVar[50 + i] ? u"True" : u"False";
  }
  character.reset();
  KIV_FUZZ_CHECK(test::SplitCrLf(dir.ReadBytes("data/tess.tvs")).size() == 151,
                 "the written file has not 151 lines");
  character = std::make_unique<TCharacter>(dir.File("tess.chr"));
  for (int i = 0; i < 50; ++i) {
    KIV_FUZZ_CHECK(character->TextVar[50 + i] == before[i], "text slot %d", 50 + i);
    KIV_FUZZ_CHECK(NumberAsStored(character->NumVar[50 + i]) == before[50 + i], "number slot %d",
                   50 + i);
    KIV_FUZZ_CHECK((character->FlagVar[50 + i] ? u"True" : u"False") == before[100 + i],
                   "flag slot %d", 50 + i);
    KIV_FUZZ_CHECK(
        character->TextVar[i].empty() && character->NumVar[i] == 0 && !character->FlagVar[i],
        "working slot %d not cleared", i);
  }
}

void CharacterFile(const test::TempDir& dir, std::string_view bytes) {
  dir.WriteBytes("fuzzed.chr", std::string(bytes));
  std::unique_ptr<TCharacter> character;
  try {
    character = std::make_unique<TCharacter>(dir.File("fuzzed.chr"));
  } catch (const ETessalInvalidCharacter&) {
    return;
  } catch (const EFileError&) {
    return;
  }
  Converse(*character, u"こんにちは");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const test::TempDir* dir = [] {
    auto* made = new test::TempDir;  // lives for the whole run
    test::WriteFullCharacter(*made);
    platform::ReplaceEnvironment({.LocalNow = 45'000.5, .RandomSeed = 12'345'678});
    return made;
  }();
  if (size < 1) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 1) {
    CharacterFile(*dir, rest);
  } else {
    VariablesCycle(*dir, rest);
  }
  return 0;
}
