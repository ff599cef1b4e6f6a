// The language server for character authors: the Language Server Protocol
// 3.17 over a byte stream, on the author's analysis (analysis/), so what it
// reports is what "kiv check" reports.
//
// A message that is not JSON, not a JSON-RPC message or whose parameters do
// not fit gets a JSON-RPC error reply (when it was a request, or when it
// could not even be read); the server goes on with the next message. Only
// "exit" or the end of the input stop it.
#pragma once

#include <istream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "ClientCommands.h"
#include "Workspace.h"

namespace kiv::lsp {

class TServer {
 public:
  explicit TServer(std::ostream& Out);

  // Handles one message's bytes; replies and notifications go to Out.
  void Handle(const std::string& Body);
  // Replies to a message whose header could not be read.
  void Malformed(const std::string& Why);

  bool Exited() const { return FExited; }
  // The status the process ends with: 0 after "shutdown" then "exit".
  int ExitStatus() const { return FShutDown ? 0 : 1; }

 private:
  nlohmann::json Request(const std::string& Method, const nlohmann::json& Params);
  void Notification(const std::string& Method, const nlohmann::json& Params);
  void Publish(const std::u16string& Changed);
  void Send(const nlohmann::json& Message);
  void Error(const nlohmann::json& Id, int Code, const std::string& Message);

  std::ostream& FOut;
  TWorkspace FWorkspace;
  TCheckMemos FMemos;
  TCommands FCommands{FWorkspace, FMemos};
  bool FInitialized = false, FShutDown = false, FExited = false;
};

// Serves one client: reads messages from In until "exit" or its end.
// Returns the exit status.
int Serve(std::istream& In, std::ostream& Out);

}  // namespace kiv::lsp
