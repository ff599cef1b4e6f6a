// What a JavaScript host needs beyond the six exports: a fixed clock and
// seed for reproducible conversations (as "kiv chat --seed --now"), and the
// variables file of a loaded character as it would be written now.
#include <algorithm>
#include <optional>

#include "CharacterManager.h"
#include "Failure.h"
#include "Replay.h"
#include "TalkSettings.h"
#include "Text.h"
#include "Units.h"
#include "VariablesFile.h"
#include "platform/Environment.h"

using namespace kiv;

extern "C" {

// Fixes the local clock at Now (a date-time value) when HasNow, and the
// time of day that seeds the random draws at Ms when HasMs; with neither
// the host's clock rules again.
void kiv_wasm_fix_clock(int32_t HasNow, double Now, int32_t HasMs, uint32_t Ms) {
  platform::TEnvironment fixed = platform::CurrentEnvironment();
  fixed.LocalNow = HasNow ? std::optional(Now) : std::nullopt;
  fixed.RandomSeed = HasMs ? std::optional(Ms) : std::nullopt;
  platform::ReplaceEnvironment(fixed);
}

// "yyyy/mm/dd hh:nn[:ss]" or "yyyy/mm/dd" as a date-time value into *Value;
// false when it does not read.
int32_t kiv_wasm_parse_now(const char16_t* Text, int32_t Length, double* Value) {
  const auto value = analysis::ParseNow(analysis::ToUtf8(wasm::TakeUnits(Text, Length)));
  if (!value) return 0;
  *Value = *value;
  return 1;
}

// Writes the variables file of character Id as releasing it would, and
// returns its path; nil for an unknown id or a character that keeps none,
// or when the file cannot be written.
char16_t* kiv_wasm_save_variables(int32_t Id, int32_t* Length) {
  TCharacter* character = CharacterManager.FindCharacter(Id);
  if (character == nullptr || character->Name().empty() || !character->KeepsVariables()) {
    return nullptr;
  }
  try {
    character->SaveVariables();
    return wasm::GiveUnits(analysis::FromUtf8(analysis::VariablesFilePath(character->FileName())),
                           Length);
  } catch (...) {
    return nullptr;
  }
}

// Where the character of the character file at Path keeps its variables
// file, for a host that puts a kept one in place before the load.
char16_t* kiv_wasm_variables_path(const char16_t* Path, int32_t PathLength, int32_t* Length) {
  try {
    return wasm::GiveUnits(
        analysis::FromUtf8(analysis::VariablesFilePath(wasm::TakeUnits(Path, PathLength))), Length);
  } catch (...) {
    return nullptr;
  }
}

// Every variable of character Id back to its initial value (empty, 0,
// false) but those of List, records of a name (MEMOnn, COUNTnn, FLAGnn) and
// a value as a transcript's "var" lines give them: "kiv chat"'s :reset, and
// the start of a replay. Nil when done; else why not, with the variables
// unchanged ("" for an unknown id).
char16_t* kiv_wasm_set_variables(int32_t Id, const char16_t* List, int32_t ListLength,
                                 int32_t* Length) {
  TCharacter* character = CharacterManager.FindCharacter(Id);
  if (character == nullptr) return wasm::GiveUnits(u"", Length);
  analysis::TTranscript start;
  const std::u16string list = wasm::TakeUnits(List, ListLength);
  for (size_t at = 0; at < list.size();) {
    const size_t end = std::min(list.find(u'\x1e', at), list.size());
    const std::u16string record = list.substr(at, end - at);
    const size_t field = std::min(record.find(u'\x1f'), record.size());
    start.Variables.emplace_back(record.substr(0, field),
                                 field < record.size() ? record.substr(field + 1) : u"");
    at = end + 1;
  }
  try {
    const analysis::TVariables v = analysis::VariablesOf(start, "variables");
    character->TextVar = v.Text;
    character->NumVar = v.Number;
    character->FlagVar = v.Flag;
  } catch (const analysis::TFailure& e) {
    return wasm::GiveUnits(analysis::FromUtf8(e.what()), Length);
  }
  return nullptr;
}

}  // extern "C"
