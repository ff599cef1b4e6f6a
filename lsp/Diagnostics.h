// What "kiv check" finds, as the editor shows it: the same messages and
// severities, on the lines the checker names (a finding about a whole file on
// its first line), published for every file of the character so that a file
// whose findings are fixed gets an empty list.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "QuestionMemo.h"
#include "Workspace.h"

namespace kiv::lsp {

// Diagnostic[] of the protocol, by file URI.
using TDiagnosticsByUri = std::map<std::string, nlohmann::json>;

// What each character's last check asked of the automata, by the
// character's comparable path: a check after an edit asks again only what
// the edit changed.
using TCheckMemos = std::map<std::string, kiv::analysis::TQuestionMemo>;

// Checks each character with the unsaved text of the open files in place of
// the files on disk, and adds, for every open file of theirs, the characters
// its text holds that code page 932 cannot store. Every file of every
// character has its entry, an empty array when it is clean.
TDiagnosticsByUri CheckCharacters(const TWorkspace& Workspace,
                                  const std::vector<std::u16string>& Characters,
                                  TCheckMemos& Memos);

// The unstorable characters of one open file (for a file of no character).
nlohmann::json UnstorableDiagnostics(const TWorkspace& Workspace, const std::u16string& Path);

}  // namespace kiv::lsp
