// The protocol's lifecycle and the dispatch of its messages; see Server.h.
#include "Server.h"

#include "Diagnostics.h"
#include "Failure.h"
#include "Features.h"
#include "Text.h"
#include "Transport.h"
#include "Uri.h"

namespace kiv::lsp {

using kiv::analysis::FromUtf8;
using nlohmann::json;

namespace {

// JSON-RPC and protocol error codes.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;
constexpr int kServerNotInitialized = -32002;
// For a sound request whose work failed, as a TFailure tells; kInternalError is left for
// exceptions of other kinds.
constexpr int kRequestFailed = -32803;

// A request whose parameters do not fit.
class TBadParams : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A missing or wrongly typed member makes the JSON library throw, which Handle answers as invalid
// parameters, so callers need no checks of their own.
std::u16string PathOf(const json& Params) {
  const json& document = Params.at("textDocument");
  const std::string uri = document.at("uri").get<std::string>();
  const auto path = PathOfUri(uri);
  if (!path) throw TBadParams("not a file URI: " + uri);
  return *path;
}

std::pair<int, int> PositionOf(const json& Params) {
  const json& position = Params.at("position");
  return {position.at("line").get<int>(), position.at("character").get<int>()};
}

// What is promised here must match the handlers: change 1 asks for the whole text at each edit,
// which didChange relies on, and utf-16 is the unit in which Scan counts columns.
json Capabilities() {
  json commands = json::array();
  for (const char* command : kCommands) commands.push_back(command);
  return {{"textDocumentSync", {{"openClose", true}, {"change", 1}, {"save", true}}},
          {"hoverProvider", true},
          {"completionProvider", {{"triggerCharacters", {"{"}}}},
          {"definitionProvider", true},
          {"referencesProvider", true},
          {"documentSymbolProvider", true},
          {"executeCommandProvider", {{"commands", commands}}},
          {"positionEncoding", "utf-16"}};
}

}  // namespace

TServer::TServer(std::ostream& Out) : FOut(Out) {}

void TServer::Send(const json& Message) {
  // Text that is not UTF-8 (a file's bytes in a message) is replaced, never thrown on.
  WriteMessage(FOut, Message.dump(-1, ' ', false, json::error_handler_t::replace));
}

void TServer::Error(const json& Id, int Code, const std::string& Message) {
  Send({{"jsonrpc", "2.0"}, {"id", Id}, {"error", {{"code", Code}, {"message", Message}}}});
}

// The message could not be read, so its id is unknown and the answer carries a null id.
void TServer::Malformed(const std::string& Why) { Error(nullptr, kParseError, Why); }

// Sorts a message into response, notification or request, and turns exceptions into error answers.
// A request gets one answer; a notification gets none, even when it fails.
void TServer::Handle(const std::string& Body) {
  // With exceptions turned off, bad input comes back as a discarded value, tested on the next
  // line.
  const json message = json::parse(Body, nullptr, false);
  if (message.is_discarded()) return Error(nullptr, kParseError, "the message is not JSON");
  const bool valid =
      message.is_object() && message.contains("method") && message["method"].is_string();
  const bool hasId = message.is_object() && message.contains("id");
  // Only integer and string ids are echoed. With any other id the message still counts as a
  // request, but its answer has a null id.
  const json id = hasId && (message["id"].is_number_integer() || message["id"].is_string())
                      ? message["id"]
                      : json();
  if (!valid) {
    // A response to a request of ours needs no answer; anything else is wrong.
    if (message.is_object() && hasId && (message.contains("result") || message.contains("error")))
      return;
    return Error(id, kInvalidRequest, "not a JSON-RPC request or notification");
  }
  const std::string method = message["method"].get<std::string>();
  // Absent parameters become an empty object, so that handlers can look up members in it and a
  // missing one is reported as such.
  const json params = message.contains("params") ? message["params"] : json::object();
  try {
    // Comes before the two state checks because they answer with errors, which a notification must
    // not get. Notification makes its own check of the state.
    if (!hasId) return Notification(method, params);
    if (!FInitialized && method != "initialize") {
      return Error(id, kServerNotInitialized, "the server is not initialized");
    }
    // After shutdown even a second initialize is refused. "exit" has no id and has already gone
    // the other way, so it still works.
    if (FShutDown) return Error(id, kInvalidRequest, "the server is shut down");
    json result = Request(method, params);
    // A discarded value stands for an unknown method. Null would not do, since it is a proper
    // result: shutdown returns it, and so does a hover with nothing to say.
    if (result.is_discarded()) return Error(id, kMethodNotFound, "unknown method " + method);
    Send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
  } catch (const json::exception& e) {
    if (hasId) Error(id, kInvalidParams, std::string("parameters do not fit: ") + e.what());
  } catch (const TBadParams& e) {
    if (hasId) Error(id, kInvalidParams, e.what());
  } catch (const kiv::analysis::TFailure& e) {
    if (hasId) Error(id, kRequestFailed, e.what());
  } catch (const std::exception& e) {
    if (hasId) Error(id, kInternalError, e.what());
  }
}

json TServer::Request(const std::string& Method, const json& Params) {
  if (Method == "initialize") {
    FInitialized = true;
    // The folder list wins over rootUri, which is read only when there is no such array. A folder
    // whose URI is not a file's is passed over without an error.
    if (Params.contains("workspaceFolders") && Params["workspaceFolders"].is_array()) {
      for (const json& folder : Params["workspaceFolders"]) {
        if (const auto path = PathOfUri(folder.at("uri").get<std::string>()))
          FWorkspace.AddFolder(*path);
      }
    } else if (Params.contains("rootUri") && Params["rootUri"].is_string()) {
      if (const auto path = PathOfUri(Params["rootUri"].get<std::string>()))
        FWorkspace.AddFolder(*path);
    }
    return {{"capabilities", Capabilities()}, {"serverInfo", {{"name", "kiv"}}}};
  }
  if (Method == "shutdown") {
    FShutDown = true;
    return nullptr;
  }
  if (Method == "textDocument/hover") {
    const auto [line, column] = PositionOf(Params);
    return Hover(FWorkspace, PathOf(Params), line, column);
  }
  if (Method == "textDocument/completion") {
    const auto [line, column] = PositionOf(Params);
    return Completion(FWorkspace, PathOf(Params), line, column);
  }
  if (Method == "textDocument/definition" || Method == "textDocument/references") {
    const auto [line, column] = PositionOf(Params);
    // This comparison is the SetsOnly argument: definition asks for the places that set the
    // variable, references for all its uses.
    return VariableLocations(FWorkspace, PathOf(Params), line, column,
                             Method == "textDocument/definition");
  }
  if (Method == "textDocument/documentSymbol") return DocumentSymbols(FWorkspace, PathOf(Params));
  if (Method == "workspace/executeCommand") {
    const std::string command = Params.at("command").get<std::string>();
    const json arguments = Params.contains("arguments") ? Params["arguments"] : json::array();
    json result = FCommands.Run(command, arguments);
    // The diagnostics go out before the command's own answer, which Handle sends only after this
    // method returns.
    if (command == "kiv.check") Publish(FCommands.CharacterOf(arguments));
    // Run signals a command it does not know by a null result, which becomes an invalid-parameters
    // error.
    if (result.is_null()) throw TBadParams("unknown command " + command);
    return result;
  }
  return json(json::value_t::discarded);
}

void TServer::Notification(const std::string& Method, const json& Params) {
  if (Method == "exit") {
    // Obeyed even before initialize, so that Serve can end; the other notifications are dropped
    // until then.
    FExited = true;
    return;
  }
  if (!FInitialized) return;
  if (Method == "textDocument/didOpen") {
    const json& document = Params.at("textDocument");
    const std::u16string path = PathOf(Params);
    // The workspace must hold the text before Publish, which checks what the workspace has. The
    // same order applies to changing and closing.
    FWorkspace.Open(path, document.at("uri").get<std::string>(),
                    FromUtf8(document.at("text").get<std::string>()));
    Publish(path);
  } else if (Method == "textDocument/didChange") {
    const std::u16string path = PathOf(Params);
    const json& changes = Params.at("contentChanges");
    if (!changes.is_array() || changes.empty()) return;
    // Full synchronisation: the last change holds the whole text.
    FWorkspace.Change(path, FromUtf8(changes.back().at("text").get<std::string>()));
    Publish(path);
  } else if (Method == "textDocument/didSave") {
    Publish(PathOf(Params));
  } else if (Method == "textDocument/didClose") {
    const std::u16string path = PathOf(Params);
    // Once closed, the file no longer counts as open: if it belongs to no character, Publish sends
    // an empty list and the editor clears its marks.
    FWorkspace.Close(path);
    Publish(path);
  }
}

// Checks again only the characters that use the changed file, and publishes
// for every file of theirs.
void TServer::Publish(const std::u16string& Changed) {
  const std::vector<std::u16string> characters = FWorkspace.CharactersOf(Changed);
  TDiagnosticsByUri diagnostics;
  // A file of no character cannot be checked as part of one, so it gets only its unstorable
  // characters, and those only while open.
  if (characters.empty()) {
    diagnostics[FWorkspace.UriOf(Changed)] =
        FWorkspace.IsOpen(Changed) ? UnstorableDiagnostics(FWorkspace, Changed) : json::array();
  } else {
    diagnostics = CheckCharacters(FWorkspace, characters, FMemos);
  }
  // Each message replaces what the editor showed for that URI, so empty lists are sent too: they
  // remove marks that no longer apply.
  for (auto& [uri, list] : diagnostics) {
    Send({{"jsonrpc", "2.0"},
          {"method", "textDocument/publishDiagnostics"},
          {"params", {{"uri", uri}, {"diagnostics", std::move(list)}}}});
  }
}

// Handles one message at a time until "exit" or the end of the input. A malformed message is
// answered and reading goes on. Both ways out return the server's own exit status.
int Serve(std::istream& In, std::ostream& Out) {
  TServer server(Out);
  std::string body, why;
  // Tested before each read, so after "exit" the loop does not wait for input that may not come.
  while (!server.Exited()) {
    switch (ReadMessage(In, body, why)) {
      case TReadResult::Message:
        server.Handle(body);
        break;
      case TReadResult::Malformed:
        server.Malformed(why);
        break;
      case TReadResult::End:
        return server.ExitStatus();
    }
  }
  return server.ExitStatus();
}

}  // namespace kiv::lsp
