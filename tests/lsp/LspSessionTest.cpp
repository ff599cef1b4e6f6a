// kiv lsp driven as an editor drives it: JSON-RPC over the pipes of the
// built program, on a small character of two data files that share a
// variable (set in one, read in the other).
#include <gtest/gtest.h>

#include <algorithm>

#include "LspClient.h"
#include "character/CharacterFolder.h"

namespace kiv::test {
namespace {

using nlohmann::json;

// Runs the language server against a temporary character and checks its answers over the protocol.
// Each test gets its own folder and server process, and SetUp completes the initialize handshake
// before any document is opened. Tests then send unsaved text or ask about files on disk, and
// compare the replies and the published diagnostics. These three lines are the valid text of
// data/b.txt, which tests copy and alter; their exact columns matter, because expected ranges are
// counted from them.
const std::vector<std::string> kTalk = {"ねこ,{MEMO50:ねこ}にゃー", "{PRIOR},-",
                                        "いぬ,{CHOICEわん|わお}"};

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Lines and characters count from 0, characters in UTF-16 units.
json Position(int line, int character) { return {{"line", line}, {"character", character}}; }

class LspSession : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteCharacter(FDir, "c.chr",
                   {{"version", "210"},
                    {"name", "テスト"},
                    {"folder", "data"},
                    {"datab2", "b.txt"},
                    {"datac2", "c.txt"}});
    FDir.WriteLines("data/b.txt", kTalk);
    FDir.WriteLines("data/c.txt", {"{MEMO50}のこと？"});
    // The server must have answered initialize before "initialized" and any document message
    // follow; the files are already on disk by then.
    const int id = FClient.Request("initialize", {{"processId", nullptr},
                                                  {"rootUri", "file://" + FDir.Path().string()},
                                                  {"capabilities", json::object()}});
    const json reply = FClient.Reply(id);
    ASSERT_TRUE(reply.contains("result")) << reply.dump();
    FClient.Notify("initialized", json::object());
  }

  // Published compares uris as plain text, so the server has to name a file in exactly this form.
  std::string Uri(const std::string& relative) const {
    return "file://" + (FDir.Path() / relative).string();
  }
  // Sends the text as version 1 without touching the file on disk; later didChange messages carry
  // version 2.
  void Open(const std::string& relative, const std::string& text) {
    FClient.Notify(
        "textDocument/didOpen",
        {{"textDocument",
          {{"uri", Uri(relative)}, {"languageId", "kiv-data"}, {"version", 1}, {"text", text}}}});
  }
  // One parameter shape serves hover, completion, references and definition; the context is there
  // for references, which then counts the declaration too.
  json Ask(const std::string& method, const std::string& relative, int line, int character) {
    const int id = FClient.Request(method, {{"textDocument", {{"uri", Uri(relative)}}},
                                            {"position", Position(line, character)},
                                            {"context", {{"includeDeclaration", true}}}});
    return FClient.Reply(id);
  }

  TempDir FDir;
  // Declared after FDir, so the server is killed and waited for before the folder object is
  // destroyed.
  LspClient FClient;
};

TEST_F(LspSession, DiagnosticsFollowTheUnsavedText) {
  // A pattern that does not parse, and a character no code page 932 file
  // can store (after a surrogate pair: columns count UTF-16 units).
  std::vector<std::string> broken = kTalk;
  // The open parenthesis is never closed. The line is 6 units long, and the error is expected to
  // cover all of it, from 0 to 6.
  broken[2] = "いぬ(,わん";
  broken.push_back("😀とり,ぴよ\u2603");
  Open("data/b.txt", Joined(broken));
  const std::optional<json> found = FClient.Published(Uri("data/b.txt"));
  ASSERT_TRUE(found) << "no diagnostics for the opened file";
  // Found by message, not by position in the list, so the order of the diagnostics does not
  // matter.
  const auto parse = std::find_if(found->begin(), found->end(), [](const json& d) {
    return d["message"].get<std::string>().find("does not parse") != std::string::npos;
  });
  ASSERT_NE(parse, found->end()) << found->dump(1);
  EXPECT_EQ((*parse)["severity"], 1);
  EXPECT_EQ((*parse)["range"], json({{"start", Position(2, 0)}, {"end", Position(2, 6)}}));
  const auto snowman = std::find_if(found->begin(), found->end(), [](const json& d) {
    return d["message"].get<std::string>().find("U+2603") != std::string::npos;
  });
  ASSERT_NE(snowman, found->end()) << found->dump(1);
  // The emoji takes 2 units, the two kana 2, the comma 1 and the next two kana 2, which puts the
  // snowman at 7.
  EXPECT_EQ((*snowman)["range"], json({{"start", Position(3, 7)}, {"end", Position(3, 8)}}));
  // Every file of the character hears, the clean one with an empty list.
  EXPECT_EQ(FClient.Published(Uri("data/c.txt")), json::array());

  // A change without a range replaces the whole text. The corrected file must then be published
  // with an empty list, which is what clears the old marks in an editor.
  FClient.Notify("textDocument/didChange",
                 {{"textDocument", {{"uri", Uri("data/b.txt")}, {"version", 2}}},
                  {"contentChanges", {{{"text", Joined(kTalk)}}}}});
  EXPECT_EQ(FClient.Published(Uri("data/b.txt")), json::array());
}

// Entries that can never answer are found again after each edit (the
// server keeps the last check's answers: an edit must still count), and
// what the analysis could not decide is information, not a warning.
TEST_F(LspSession, ReachabilityFollowsEditsAndUndecidedIsInformation) {
  const auto deadEntry = [&](const json& diagnostics) {
    return std::any_of(diagnostics.begin(), diagnostics.end(), [](const json& d) {
      return d["message"].get<std::string>().find("never answers") != std::string::npos;
    });
  };
  std::vector<std::string> shadowed = kTalk;
  shadowed.push_back("{PRIOR},-");
  shadowed.push_back("ねこ,みゃー");
  Open("data/b.txt", Joined(shadowed));
  std::optional<json> found = FClient.Published(Uri("data/b.txt"));
  ASSERT_TRUE(found);
  EXPECT_TRUE(deadEntry(*found)) << found->dump(1);

  shadowed[0] = "とら,{MEMO50:とら}がおー";
  shadowed.push_back("A................B,?");
  FClient.Notify("textDocument/didChange",
                 {{"textDocument", {{"uri", Uri("data/b.txt")}, {"version", 2}}},
                  {"contentChanges", {{{"text", Joined(shadowed)}}}}});
  found = FClient.Published(Uri("data/b.txt"));
  ASSERT_TRUE(found);
  EXPECT_FALSE(deadEntry(*found)) << found->dump(1);
  // Only the new pattern with the long run of dots is left to report, at severity 3, information.
  ASSERT_EQ(found->size(), 1u) << found->dump(1);
  EXPECT_EQ((*found)[0]["severity"], 3);
  EXPECT_NE((*found)[0]["message"].get<std::string>().find("undecided"), std::string::npos);

  // The check command agrees with the diagnostics: the one finding is listed but not counted as a
  // warning.
  const json check = FClient.Reply(FClient.Request(
      "workspace/executeCommand", {{"command", "kiv.check"}, {"arguments", {Uri("c.chr")}}}));
  EXPECT_EQ(check["result"]["warnings"], 0) << check.dump(1);
  EXPECT_EQ(check["result"]["lines"].size(), 1u) << check.dump(1);
}

TEST_F(LspSession, HoverCompletionAndOutline) {
  Open("data/b.txt", Joined(kTalk) + "x,{");
  const json tag = Ask("textDocument/hover", "data/b.txt", 2, 5);
  const std::string text = tag["result"]["contents"]["value"];
  EXPECT_NE(text.find("CHOICE"), std::string::npos) << text;
  EXPECT_NE(text.find("one of the alternatives"), std::string::npos) << text;
  // The brace opens at 3 and the tag ends after unit 15, so the range spans the whole tag although
  // the hover was on its second letter.
  EXPECT_EQ(tag["result"]["range"], json({{"start", Position(2, 3)}, {"end", Position(2, 16)}}));

  const json variable = Ask("textDocument/hover", "data/b.txt", 0, 5);
  const std::string about = variable["result"]["contents"]["value"];
  EXPECT_NE(about.find("text variable; persists"), std::string::npos) << about;
  EXPECT_NE(about.find("b.txt:1"), std::string::npos) << about;

  const json pattern = Ask("textDocument/hover", "data/b.txt", 3, 0);
  // The pattern was typed as a small x; the hover shows the form used for comparison.
  EXPECT_NE(pattern["result"]["contents"]["value"].get<std::string>().find("compared as `X`"),
            std::string::npos)
      << pattern.dump();

  const json items = Ask("textDocument/completion", "data/b.txt", 3, 3)["result"]["items"];
  const auto item = [&](const std::string& label) {
    const auto it = std::find_if(items.begin(), items.end(),
                                 [&](const json& i) { return i["label"] == label; });
    // A missing label gives a null value, which the checks below rely on.
    return it == items.end() ? json() : *it;
  };
  EXPECT_NE(item("MEMO")["detail"].get<std::string>().find("{MEMOnn:text}"), std::string::npos);
  EXPECT_FALSE(item("IF").is_null());
  // A variable already used in the character's files is offered beside the tag names.
  EXPECT_FALSE(item("MEMO50").is_null());
  EXPECT_FALSE(item("PRIOR").is_null());

  const int id = FClient.Request("textDocument/documentSymbol",
                                 {{"textDocument", {{"uri", Uri("data/b.txt")}}}});
  const json groups = FClient.Reply(id)["result"];
  // The {PRIOR} line divides the outline: ねこ falls in the first group, いぬ and the unfinished x in
  // the second.
  ASSERT_EQ(groups.size(), 2u) << groups.dump(1);
  EXPECT_EQ(groups[0]["children"][0]["name"], "ねこ → {MEMO50:ねこ}にゃー");
  EXPECT_EQ(groups[1]["children"].size(), 2u);
}

TEST_F(LspSession, VariablesAcrossFiles) {
  Open("data/c.txt", "{MEMO50}のこと？\r\n");
  const json references = Ask("textDocument/references", "data/c.txt", 0, 3)["result"];
  // One is the use in the open file, the other the assignment in data/b.txt, which was never
  // opened and so comes from disk.
  ASSERT_EQ(references.size(), 2u) << references.dump(1);
  std::vector<std::string> uris;
  for (const json& r : references) uris.push_back(r["uri"]);
  EXPECT_NE(std::find(uris.begin(), uris.end(), Uri("data/b.txt")), uris.end());
  EXPECT_NE(std::find(uris.begin(), uris.end(), Uri("data/c.txt")), uris.end());
  const json definition = Ask("textDocument/definition", "data/c.txt", 0, 3)["result"];
  ASSERT_EQ(definition.size(), 1u) << definition.dump(1);
  EXPECT_EQ(definition[0]["uri"], Uri("data/b.txt"));
  // Covers the name MEMO50 alone, from 4 to 10, without the brace at 3.
  EXPECT_EQ(definition[0]["range"], json({{"start", Position(0, 4)}, {"end", Position(0, 10)}}));
}

TEST_F(LspSession, BadMessagesGetErrorsAndTheServerGoesOn) {
  // The frame is correct and its 6 bytes are complete, but they are not JSON. No id can be read
  // from them, so the error carries a null id.
  FClient.SendRaw("Content-Length: 6\r\n\r\n{oops}");
  EXPECT_EQ(FClient.NullIdReply()["error"]["code"], -32700);
  // A header block without a length has no body to skip, so the server must go on with the next
  // header.
  FClient.SendRaw("Content-Type: nothing\r\n\r\n");
  EXPECT_EQ(FClient.NullIdReply()["error"]["code"], -32700);
  // Valid JSON with an id but no method: the error can name the request it belongs to.
  FClient.Send({{"jsonrpc", "2.0"}, {"id", 90}, {"params", 1}});
  EXPECT_EQ(FClient.Reply(90)["error"]["code"], -32600);
  const int wrong = FClient.Request("textDocument/hover", {{"position", "here"}});
  EXPECT_EQ(FClient.Reply(wrong)["error"]["code"], -32602);
  // Positions outside the text answer nothing.
  for (const auto& [line, character] : {std::pair{-1, 0}, {0, -5}, {99, 99}, {-3, 1 << 30}}) {
    EXPECT_TRUE(Ask("textDocument/hover", "c.chr", line, character)["result"].is_null());
    EXPECT_TRUE(Ask("textDocument/completion", "c.chr", line, character).contains("result"));
    EXPECT_TRUE(Ask("textDocument/completion", "data/b.txt", line, character).contains("result"));
    // References answer with an empty list here, where hover answers null.
    EXPECT_EQ(Ask("textDocument/references", "data/b.txt", line, character)["result"],
              json::array());
  }
  const int unknown = FClient.Request("kiv/nothing", json::object());
  EXPECT_EQ(FClient.Reply(unknown)["error"]["code"], -32601);
  // Still answering, and ending cleanly on request.
  const json hover = Ask("textDocument/hover", "data/b.txt", 2, 5);
  EXPECT_TRUE(hover["result"].is_object()) << hover.dump();
  // The protocol asks for shutdown before exit; only in that order does the server end with status
  // 0.
  EXPECT_TRUE(FClient.Reply(FClient.Request("shutdown", nullptr)).contains("result"));
  FClient.Notify("exit", nullptr);
  EXPECT_EQ(FClient.ExitStatus(), 0);
}

TEST_F(LspSession, CommandsTalkExpandAndCheck) {
  const auto run = [&](const std::string& command, json arguments) {
    return FClient.Reply(FClient.Request("workspace/executeCommand",
                                         {{"command", command}, {"arguments", arguments}}));
  };
  const json turn = run("kiv.talk", {Uri("data/b.txt"), "ねこ"})["result"];
  EXPECT_EQ(turn["answer"], "にゃー") << turn.dump(1);
  EXPECT_FALSE(turn["trace"].empty());
  // Nothing in data/b.txt matches なに, so the line of data/c.txt answers. It repeats the ねこ stored
  // by the turn before, which shows that talk commands share one running character.
  EXPECT_EQ(run("kiv.talk", {Uri("data/b.txt"), "なに"})["result"]["answer"], "ねこのこと？");
  EXPECT_EQ(run("kiv.expand", {Uri("c.chr"), "{+1|2}"})["result"], "3");
  const json check = run("kiv.check", {Uri("c.chr")})["result"];
  EXPECT_EQ(check["errors"], 0) << check.dump(1);
  // A file that belongs to no character fails the request with an error reply, and the server
  // keeps running for the next command.
  EXPECT_EQ(run("kiv.talk", {"file:///nowhere/x.txt", "a"})["error"]["code"], -32803);
  // The files of the character of a data file, for the editor to claim.
  const json files = run("kiv.files", {Uri("data/c.txt")})["result"];
  // Asking by one data file returns the whole set, with the character file first.
  EXPECT_EQ(files, json({Uri("c.chr"), Uri("data/b.txt"), Uri("data/c.txt")}));
}

}  // namespace
}  // namespace kiv::test
