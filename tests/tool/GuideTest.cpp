// The command lines of the author's guide (docs/authoring.md) run as
// written: every line of its ```sh blocks is a kiv command, run in a folder
// that holds a copy of the bundled sample and the files the guide's worked
// example lists (each listing introduced by a line "`PATH`:" or
// "`PATH` (...):"), and succeeds. A program the guide names under build/
// exists.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "RunTool.h"
#include "support/Guide.h"

namespace kiv::test {
namespace {

struct Block {
  std::string Info;     // what follows the opening ``` ("sh", or nothing)
  std::string Listing;  // the file it lists, from the line before it; or empty
  std::vector<std::string> Lines;
  size_t At;  // the guide's line number of the opening fence
};

std::vector<Block> Blocks(const std::vector<std::string>& lines) {
  static const std::regex listing(R"(^`([A-Za-z0-9_./-]+)`( \(.*\))?:$)");
  std::vector<Block> blocks;
  std::string lastText;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].starts_with("```")) {
      if (!lines[i].empty()) lastText = lines[i];
      continue;
    }
    Block b{lines[i].substr(3), "", {}, i + 1};
    std::smatch m;
    if (std::regex_match(lastText, m, listing)) b.Listing = m[1];
    for (++i; i < lines.size() && !lines[i].starts_with("```"); ++i) b.Lines.push_back(lines[i]);
    blocks.push_back(b);
    lastText.clear();
  }
  return blocks;
}

// The working folder for the duration of one test.
class InFolder {
 public:
  explicit InFolder(const std::filesystem::path& dir) : FWas(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InFolder() { std::filesystem::current_path(FWas); }

 private:
  std::filesystem::path FWas;
};

TEST(Guide, EveryCommandLineRunsAsWritten) {
  const std::vector<Block> blocks = Blocks(GuideLines());
  TempDir dir;
  std::filesystem::copy(KIV_SOURCE_DIR "/samples/shiori", dir.Path(),
                        std::filesystem::copy_options::recursive);
  for (const Block& b : blocks) {
    if (!b.Listing.empty()) dir.WriteLines(b.Listing, b.Lines);
  }
  InFolder here(dir.Path());
  size_t commands = 0;
  for (const Block& b : blocks) {
    if (b.Info != "sh") continue;
    for (size_t k = 0; k < b.Lines.size(); ++k) {
      std::string line = b.Lines[k].substr(0, b.Lines[k].find('#'));
      std::istringstream words(line);
      std::vector<std::string> args;
      for (std::string w; words >> w;) args.push_back(w);
      const std::string where = "docs/authoring.md:" + std::to_string(b.At + 1 + k);
      if (args.empty()) continue;
      ASSERT_EQ(args[0], "kiv") << where << ": only kiv commands are run here: " << line;
      ASSERT_EQ(line.find_first_of("\"'<>|"), std::string::npos)
          << where << ": quoting and redirection are not run here: " << line;
      args.erase(args.begin());
      const ToolResult r = RunKiv(args);
      EXPECT_EQ(r.Status, 0) << where << ": " << line << "\n" << r.Out << r.Err;
      ++commands;
    }
  }
  EXPECT_GE(commands, 4u);
}

TEST(Guide, NamesOnlyProgramsTheBuildMakes) {
  const std::filesystem::path built =
      std::filesystem::path(KIV_TOOL_PATH).parent_path().parent_path();
  static const std::regex program(R"(build/(tools|demo)/([A-Za-z0-9_]+))");
  const std::vector<std::string> lines = GuideLines();
  for (size_t i = 0; i < lines.size(); ++i) {
    for (std::sregex_iterator m(lines[i].begin(), lines[i].end(), program), end; m != end; ++m) {
      EXPECT_TRUE(std::filesystem::exists(built / (*m)[1].str() / (*m)[2].str()))
          << "docs/authoring.md:" << i + 1 << " names " << (*m)[0]
          << ", which the build does not make";
    }
  }
}

}  // namespace
}  // namespace kiv::test
