// The character file: key/value line pairs (line 1 a key, line 2 its value,
// ...), read once and kept for the character's life.
//
// Keys are compared without regard to ASCII case; nothing is trimmed; the
// first occurrence of a key wins; with an odd number of lines the last is
// ignored. The data folder is the file's folder, followed by the value of
// "folder", followed by a separator unless it already ends in one. Both "\"
// and "/" count as separators (a file authored on Windows reads unchanged);
// the separator added is platform::PathDelim. A file name without a folder
// and an empty "folder" give the empty data folder (the current folder).
// Only ASCII letters change case; a double-byte character never matches a
// differently written key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kiv {

class TCharacterFile {
 public:
  // A file that does not exist gives an object with no keys and an empty
  // data folder. Throws kiv::EFileError when the file exists but cannot be
  // read.
  explicit TCharacterFile(const std::u16string& FileName);

  // The value of the first pair whose key equals `Key` in lower case; the
  // empty text when there is none.
  std::u16string ReadValue(const std::u16string& Key) const;

  // FDataFolder followed by FileName (plain concatenation).
  std::u16string ExpandPath(const std::u16string& FileName) const;

  const std::u16string& DataFolder() const { return FDataFolder; }

  // For authoring tools: the keys in file order (lower-cased) and the values;
  // key i stands on line 2i + 1 and its value on line 2i + 2. LineOf gives
  // the line of the first occurrence of Key, 0 when it is absent.
  const std::vector<std::u16string>& Keys() const { return FKeys; }
  const std::vector<std::u16string>& Values() const { return FValues; }
  int32_t LineOf(const std::u16string& Key) const;

 private:
  std::u16string FDataFolder;
  std::vector<std::u16string> FKeys;    // lower-cased, in file order
  std::vector<std::u16string> FValues;  // parallel to FKeys
};

// True when a file exists at FileName and its "name" and "folder" values are
// not both empty.
bool IsCharacterFile(const std::u16string& FileName);

}  // namespace kiv
