// The checks of "kiv check" beyond what the loaders report: the keys of the
// character file, the TessalScript of every answer and condition, entries
// and data sets that can never answer, variables read but never set. They
// look at the character as the engine loaded it (entries, their source
// lines) and use the engine's keyword table and pattern parser; they never
// change the character.
#pragma once

#include <string>

#include "Character/Character.h"
#include "Reachability.h"
#include "Utils/Diagnostics.h"

namespace kiv::analysis {

// Unknown (with the nearest known key), repeated and shifted keys, an
// empty "name". Does nothing for a file that does not exist.
void LintCharacterFile(const std::u16string& Path, TDiagnosticsSink& Sink);

// Scripts, reachability, control conditions and variables of a loaded
// character. Answers the reachability found (the witnesses). Memo: as
// AnalyseReachability takes it.
TReachability LintCharacter(kiv::TCharacter& Character, TDiagnosticsSink& Sink,
                            TQuestionMemo* Memo = nullptr);

// What LintCharacter says about the tags of one script given apart from the
// character's files (unknown tags, braces, markers, FLAG and IF values),
// reported as found in File, line 0.
void LintScriptOf(kiv::TCharacter& Character, const std::u16string& File,
                  const std::u16string& Script, TDiagnosticsSink& Sink);

// The edit distance of two texts (for "did you mean").
size_t EditDistance(std::u16string_view A, std::u16string_view B);

}  // namespace kiv::analysis
