// The requests an editor makes about a position or a file, each answered
// from the author's text as the workspace holds it (unsaved text included),
// in the protocol's JSON. Lines and columns are 0-based, columns in UTF-16
// units.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Workspace.h"

namespace kiv::lsp {

// Hover: a tag's form, value and example from the guide; a variable's kind,
// whether it persists and where it is set; a pattern as normalisation makes
// it. Null when there is nothing to say.
nlohmann::json Hover(const TWorkspace& Workspace, const std::u16string& Path, int Line, int Column);

// Completion: in a character file its keys, and on a data list's line the
// files of the data folder; after an unclosed "{" the tags (with their
// forms), the markers and the character's variables.
nlohmann::json Completion(const TWorkspace& Workspace, const std::u16string& Path, int Line,
                          int Column);

// The places that use the variable at the position, in every file of every
// character the file belongs to; with SetsOnly, those that set it (go to
// definition). An empty array when no variable is there.
nlohmann::json VariableLocations(const TWorkspace& Workspace, const std::u16string& Path, int Line,
                                 int Column, bool SetsOnly);

// The outline: a data file's priority groups and their entries (pattern →
// the first words of the answer); a character file's keys and values.
nlohmann::json DocumentSymbols(const TWorkspace& Workspace, const std::u16string& Path);

// Every file of every character Path belongs to (Path alone when none).
std::vector<std::u16string> FilesAround(const TWorkspace& Workspace, const std::u16string& Path);

nlohmann::json LineRange(int Line, int Begin, int End);

}  // namespace kiv::lsp
