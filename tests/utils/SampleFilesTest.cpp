// The files of the bundled sample character, samples/shiori: every file is
// code page 932 (never UTF-8), the character file names only files that
// exist in its data folder and every data file there is named, and the
// enciphered data file holds the same lines as its plain source beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "Utils/CharacterFile.h"
#include "Utils/CommaText.h"
#include "Utils/Crypt.h"
#include "platform/CodePage.h"
#include "platform/TextFile.h"
#include "support/TestSupport.h"

namespace kiv {
namespace {

namespace fs = std::filesystem;

const fs::path kSample = fs::path(KIV_SOURCE_DIR) / "samples" / "shiori";
const char* const kDataKeys[] = {"data01", "data02", "dataa1", "dataa2",
                                 "datab1", "datab2", "datac1", "datac2"};

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Valid UTF-8 with at least one multi-byte sequence: a file saved as UTF-8.
bool LooksLikeUtf8(const std::string& bytes) {
  bool multiByte = false;
  for (size_t i = 0; i < bytes.size();) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || (extra > 0 && i + extra >= bytes.size())) return false;
    for (int k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    }
    multiByte = multiByte || extra > 0;
    i += extra + 1;
  }
  return multiByte;
}

// The character's files except the documentation.
std::vector<fs::path> CharacterFiles() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(kSample)) {
    // The README and kiv's transcripts are UTF-8 by design.
    const fs::path ext = entry.path().extension();
    if (entry.is_regular_file() && ext != ".md" && ext != ".transcript") {
      files.push_back(entry.path());
    }
  }
  return files;
}

TEST(SampleFiles, AreCodePage932NotUtf8) {
  const std::vector<fs::path> files = CharacterFiles();
  ASSERT_GE(files.size(), 10u);
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    const std::string bytes = Bytes(file);
    // An enciphered file is checked through its plain source (below).
    if (bytes.rfind("encrypted", 0) == 0) continue;
    EXPECT_NE(bytes.rfind("\xEF\xBB\xBF", 0), 0u) << "a UTF-8 byte-order mark";
    EXPECT_FALSE(LooksLikeUtf8(bytes)) << "saved as UTF-8";
    // A byte sequence that is not code page 932 converts to U+30FB and back
    // to other bytes.
    const std::string back = platform::UnicodeToAnsi(platform::AnsiToUnicode(bytes));
    const auto [at, ignored] = std::mismatch(bytes.begin(), bytes.end(), back.begin(), back.end());
    EXPECT_TRUE(at == bytes.end() && back.size() == bytes.size())
        << "not code page 932 from byte " << (at - bytes.begin());
  }
}

TEST(SampleFiles, CharacterFileNamesExactlyTheDataFiles) {
  const TCharacterFile character(test::U((kSample / "shiori.chr").string()));
  const fs::path folder = kSample / test::Utf8(character.ReadValue(u"folder"));
  std::set<std::string> named;
  for (const char* key : kDataKeys) {
    SCOPED_TRACE(key);
    const auto list = SplitCommaText(character.ReadValue(test::U(key)));
    EXPECT_FALSE(list.empty()) << "the sample fills every data set";
    for (const std::u16string& item : list) {
      const std::string name = test::Utf8(item);
      EXPECT_TRUE(fs::is_regular_file(folder / name)) << name << " is missing";
      EXPECT_TRUE(named.insert(name).second) << name << " is named twice";
    }
  }
  // Nothing in the data folder that the character does not load: a plain
  // source or a converted copy belongs elsewhere.
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(named.count(name) == 1) << name << " lies in the data folder but is not named";
  }
}

TEST(SampleFiles, EncipheredBooksMatchTheirPlainSource) {
  std::vector<std::string> lines =
      platform::ReadLines(test::U((kSample / "data" / "books.dat").string()));
  ASSERT_TRUE(TCrypt::IsEncryptedList(lines));
  TCrypt crypt(cmDecrypt);
  crypt.SetKey(TCrypt::ReadFileKey(lines));
  crypt.CryptList(lines);
  const std::vector<std::string> source =
      platform::ReadLines(test::U((kSample / "src" / "books.txt").string()));
  ASSERT_FALSE(source.empty());
  EXPECT_EQ(lines, source) << "encipher src/books.txt again (see samples/shiori/README.md)";
}

}  // namespace
}  // namespace kiv
