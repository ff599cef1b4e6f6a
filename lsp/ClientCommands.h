// The commands a client may run through workspace/executeCommand, each
// taking the URI of a file of the character as its first argument:
//   kiv.check  [uri]             what "kiv check" prints, as lines and counts
//   kiv.expand [uri, script]     the script expanded for the character, as
//                                ExpandTags gives it (its variables file is
//                                left as it was)
//   kiv.talk   [uri, utterance]  one turn of a conversation that goes on from
//                                turn to turn: the answer and its trace
//   kiv.reload [uri]             the conversation's character loaded again
//                                from its saved files
//   kiv.files  [uri]             the URIs of every file of the characters the
//                                file belongs to (none for a file of none)
// A character that does not load is a TFailure whose message says why.
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "Diagnostics.h"
#include "Session.h"
#include "Workspace.h"

namespace kiv::lsp {

inline constexpr const char* kCommands[] = {"kiv.check", "kiv.expand", "kiv.talk", "kiv.reload",
                                            "kiv.files"};

class TCommands {
 public:
  TCommands(const TWorkspace& Workspace, TCheckMemos& Memos)
      : FWorkspace(Workspace), FMemos(Memos) {}

  // Null for a command of another name.
  nlohmann::json Run(const std::string& Command, const nlohmann::json& Arguments);

  // The character a file belongs to (the first, when several share it).
  std::u16string CharacterOf(const nlohmann::json& Arguments) const;

 private:
  nlohmann::json Files(const nlohmann::json& Arguments) const;
  nlohmann::json Check(const std::u16string& Character);
  nlohmann::json Talk(const std::u16string& Character, const std::u16string& Said);
  kiv::analysis::TSession& SessionOf(const std::u16string& Character);

  const TWorkspace& FWorkspace;
  TCheckMemos& FMemos;
  std::map<std::string, std::unique_ptr<kiv::analysis::TSession>> FSessions;
};

}  // namespace kiv::lsp
