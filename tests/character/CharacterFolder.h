// Character folders for the tests: character files, data files (plain or
// enciphered) and a reader of variables files. Header-only, so the test
// programs of several modules share it without linking each other.
//
// The cipher here is written out again from the file format (shift of each
// byte by the key byte modulo 20 within 32..255, header "encrypted" plus the
// file key enciphered with the header key), so the engine's files are checked
// against the format, not against the engine's own cipher.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/TestSupport.h"

namespace kiv::test {

inline constexpr const char* kHeaderKey = "MorvikLantern";

using Pairs = std::vector<std::pair<std::string, std::string>>;

// A character file of key/value line pairs (UTF-8 in, code page 932 out).
inline void WriteCharacter(const TempDir& dir, const std::string& file, const Pairs& pairs) {
  std::vector<std::string> lines;
  for (const auto& [key, value] : pairs) {
    lines.push_back(key);
    lines.push_back(value);
  }
  dir.WriteLines(file, lines);
}

inline std::string ShiftBytes(const std::string& text, const std::string& key, bool encipher) {
  if (key.empty()) return text;
  std::string out = text;
  for (std::size_t i = 0; i < out.size(); ++i) {
    int shift = static_cast<uint8_t>(key[i % key.size()]) % 20;
    int v = static_cast<uint8_t>(out[i]);
    int r = encipher ? v + shift : v - shift;
    if (encipher && r > 255) r -= 224;
    if (!encipher && r < 32) r += 224;
    out[i] = static_cast<char>(r);
  }
  return out;
}

// The bytes of an enciphered file holding the code page 932 lines.
inline std::string EncipheredFile(const std::vector<std::string>& ansiLines,
                                  const std::string& key) {
  std::string bytes = "encrypted" + ShiftBytes(key, kHeaderKey, true) + "\r\n";
  for (const std::string& line : ansiLines) bytes += ShiftBytes(line, key, true) + "\r\n";
  return bytes;
}

inline std::vector<std::string> SplitCrLf(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// A variables file as written: its header (empty when none), the file key
// recovered from it and the deciphered lines.
struct VariablesFile {
  std::string Header;
  std::string Key;
  std::vector<std::string> Lines;
};

inline VariablesFile ReadVariablesFile(const std::string& bytes) {
  VariablesFile file;
  file.Lines = SplitCrLf(bytes);
  if (!file.Lines.empty() && file.Lines[0].rfind("encrypted", 0) == 0) {
    file.Header = file.Lines[0];
    file.Key = ShiftBytes(file.Header.substr(9), kHeaderKey, false);
    file.Lines.erase(file.Lines.begin());
    for (std::string& line : file.Lines) line = ShiftBytes(line, file.Key, false);
  }
  return file;
}

// 150 lines of a plain variables file: the texts, numbers and flags of slots
// 50 to 99, with the given lines replaced.
inline std::vector<std::string> PlainVariables(
    const std::vector<std::pair<int, std::string>>& changes = {}) {
  std::vector<std::string> lines(50);
  lines.resize(100, "0");
  lines.resize(150, "False");
  for (const auto& [index, text] : changes) lines[index] = text;
  return lines;
}

// A character "Tess" (file tess.chr) with all eight data sets, a few entries
// each, conditions and answers with tags, one file enciphered: the fixture
// of the tests and fuzz targets that drive a whole character.
inline void WriteFullCharacter(const TempDir& dir) {
  WriteCharacter(dir, "tess.chr",
                 {{"version", "210"},
                  {"name", "Tess"},
                  {"folder", "data"},
                  {"data01", "c1.txt"},
                  {"data02", "c2.txt"},
                  {"dataa1", "a1.txt"},
                  {"dataa2", "a2.txt"},
                  {"datab1", "b1.txt"},
                  {"datab2", "b2.txt,b3.txt"},
                  {"datac1", "k1.txt"},
                  {"datac2", "k2.txt"}});
  dir.WriteLines("data/c1.txt", {"{EQ{TURN}|3},three turns{MEMO50:{TURN}}", "{PRIOR},x"});
  dir.WriteLines("data/c2.txt",
                 {"{LIKE{OPERATEMESSAGE}|HELLO},hello{FLAG60:TRUE}", "{FLAG61},flag"});
  dir.WriteLines("data/a1.txt", {"HELLO,.*,again?", "{PRIOR},x,y", ".*,WHY,because"});
  dir.WriteLines("data/a2.txt", {"^$,^(あ|い)+$,{MEMO51:{PREV}}ああ"});
  dir.WriteLines("data/b1.txt", {"天気,晴れ{COUNT70+}", "#+,number {RANDOM1:9}"});
  dir.WriteLines("data/b2.txt", {"ねこ|いぬ,animal", "(A|B)*C$,abc"});
  dir.WriteBytes("data/b3.txt", EncipheredFile({Ansi("秘密,secret{MEMO52:{NICKNAME}}")}, "key"));
  dir.WriteLines("data/k1.txt", {"once {NAMAE}", "{PRIOR}", "later"});
  dir.WriteLines("data/k2.txt", {"hm", "{CHOICE a|b|c}", "{DATE} {TIME}"});
}

}  // namespace kiv::test
