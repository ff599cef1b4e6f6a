// The author's guide, docs/authoring.md, as the tests that hold it to the
// program read it: its lines, without their line breaks. Header-only, so each
// test program uses it without linking another; the program defines
// KIV_SOURCE_DIR.
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace kiv::test {

inline const char* const kGuide = KIV_SOURCE_DIR "/docs/authoring.md";

inline std::vector<std::string> GuideLines() {
  std::ifstream in(kGuide);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace kiv::test
