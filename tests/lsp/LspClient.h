// A client of "kiv lsp" as an editor is: the built kiv started with pipes on
// its standard input and output, messages framed with Content-Length both
// ways. Reads wait at most a while, so a server that stops answering fails
// the test rather than hanging it.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace kiv::test {

class LspClient {
 public:
  LspClient() {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    FPid = fork();
    if (FPid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
      execl(KIV_TOOL_PATH, KIV_TOOL_PATH, "lsp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    FIn = in[1];
    FOut = out[0];
    signal(SIGPIPE, SIG_IGN);
  }
  ~LspClient() {
    if (FIn >= 0) close(FIn);
    if (FOut >= 0) close(FOut);
    if (FPid > 0 && !FWaited) {
      kill(FPid, SIGKILL);
      waitpid(FPid, nullptr, 0);
    }
  }
  LspClient(const LspClient&) = delete;
  LspClient& operator=(const LspClient&) = delete;

  // Raw bytes, header and all.
  void SendRaw(const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t n = write(FIn, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }
  void Send(const nlohmann::json& message) {
    const std::string body = message.dump();
    SendRaw("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  }
  // Sends a request and returns its id.
  int Request(const std::string& method, const nlohmann::json& params) {
    Send({{"jsonrpc", "2.0"}, {"id", ++FLastId}, {"method", method}, {"params", params}});
    return FLastId;
  }
  void Notify(const std::string& method, const nlohmann::json& params) {
    Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
  }

  // The next message from the server; nothing when none comes in time.
  std::optional<nlohmann::json> Next() {
    std::size_t headerEnd;
    while ((headerEnd = FBuffer.find("\r\n\r\n")) == std::string::npos) {
      if (!Fill()) return std::nullopt;
    }
    const std::string header = FBuffer.substr(0, headerEnd);
    const std::size_t at = header.find("Content-Length: ");
    if (at == std::string::npos) return std::nullopt;
    const std::size_t length = std::stoul(header.substr(at + 16));
    while (FBuffer.size() < headerEnd + 4 + length) {
      if (!Fill()) return std::nullopt;
    }
    const std::string body = FBuffer.substr(headerEnd + 4, length);
    FBuffer.erase(0, headerEnd + 4 + length);
    return nlohmann::json::parse(body, nullptr, false);
  }
  // The reply to request Id (notifications before it are kept for Published).
  nlohmann::json Reply(int id) {
    while (std::optional<nlohmann::json> message = Next()) {
      if (message->contains("id") && (*message)["id"] == id) return *message;
      FNotes.push_back(*message);
    }
    return nullptr;
  }
  // The next reply whose id is null (to a message that could not be read).
  nlohmann::json NullIdReply() {
    while (std::optional<nlohmann::json> message = Next()) {
      if (message->contains("id") && (*message)["id"].is_null()) return *message;
      FNotes.push_back(*message);
    }
    return nullptr;
  }
  // The diagnostics published next for Uri.
  std::optional<nlohmann::json> Published(const std::string& uri) {
    for (auto it = FNotes.begin(); it != FNotes.end(); ++it) {
      if (IsPublishFor(*it, uri)) {
        nlohmann::json found = (*it)["params"]["diagnostics"];
        FNotes.erase(it);
        return found;
      }
    }
    while (std::optional<nlohmann::json> message = Next()) {
      if (IsPublishFor(*message, uri)) return (*message)["params"]["diagnostics"];
      FNotes.push_back(*message);
    }
    return std::nullopt;
  }
  // Forgets the notifications received so far.
  void DropNotes() { FNotes.clear(); }

  // The exit status once the server ends (-1 when it does not end in time).
  int ExitStatus() {
    for (int i = 0; i < 600; ++i) {
      int status = 0;
      if (waitpid(FPid, &status, WNOHANG) == FPid) {
        FWaited = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      usleep(50 * 1000);
    }
    return -1;
  }

 private:
  static bool IsPublishFor(const nlohmann::json& message, const std::string& uri) {
    return message.value("method", "") == "textDocument/publishDiagnostics" &&
           message["params"]["uri"] == uri;
  }
  bool Fill() {
    pollfd p{FOut, POLLIN, 0};
    if (poll(&p, 1, 60 * 1000) <= 0) return false;
    char buffer[65536];
    const ssize_t n = read(FOut, buffer, sizeof buffer);
    if (n <= 0) return false;
    FBuffer.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  pid_t FPid = -1;
  int FIn = -1, FOut = -1;
  bool FWaited = false;
  int FLastId = 0;
  std::string FBuffer;
  std::vector<nlohmann::json> FNotes;
};

}  // namespace kiv::test
