/*
 * Turns the engine's UTF-16 paths into UTF-8 for POSIX file calls, and cuts paths into folder,
 * name and extension as plain text. The file calls here go through ToNativePath, which first
 * unifies the separators and then encodes with ToUtf8. The cutting functions rely on NameStart,
 * accept both separators and never look at the disk.
 */
#include "platform/Path.h"

#include <sys/stat.h>
#include <unistd.h>

namespace kiv::platform {

#ifdef _WIN32
const char16_t PathDelim = u'\\';
#else
const char16_t PathDelim = u'/';
#endif

namespace {

// A lone surrogate has no UTF-8 form; it cannot name an existing file either.
constexpr char32_t kReplacementCharacter = 0xFFFD;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

// The first byte carries the length and the top bits, each later byte six more: U+3042 gives E3 81
// 82.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Position just after the last separator, or 0 when there is none.
size_t NameStart(const std::u16string& path) {
  // Runs one past the index, so the unsigned counter can end at 0 without wrapping; "a/b" gives 2.
  for (size_t i = path.size(); i > 0; --i) {
    if (IsPathDelimiter(path[i - 1])) return i;
  }
  return 0;
}

}  // namespace

bool IsPathDelimiter(char16_t c) { return c == u'\\' || c == u'/'; }

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      // Each half holds ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      AppendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      AppendUtf8(out, kReplacementCharacter);
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

std::string ToNativePath(std::u16string_view path) {
  std::u16string native(path);
  for (char16_t& c : native) {
    if (IsPathDelimiter(c)) c = PathDelim;
  }
  return ToUtf8(native);
}

bool FileExists(const std::u16string& path) {
  if (path.empty()) return false;
  struct stat st {};
  return ::stat(ToNativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool SameFile(const std::u16string& a, const std::u16string& b) {
  struct stat first {};
  struct stat second {};
  // Inode numbers are unique only within one device, so both must match. Two missing files never
  // count as the same, since both stat calls must succeed.
  return !a.empty() && !b.empty() && ::stat(ToNativePath(a).c_str(), &first) == 0 &&
         ::stat(ToNativePath(b).c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

std::u16string ExtractFilePath(const std::u16string& path) {
  return path.substr(0, NameStart(path));
}

std::u16string ExtractFileName(const std::u16string& path) { return path.substr(NameStart(path)); }

std::u16string ChangeFileExt(const std::u16string& path, std::u16string_view ext) {
  size_t nameStart = NameStart(path);
  size_t dot = path.rfind(u'.');
  // A dot before nameStart belongs to a folder: "a.b/c" with ".txt" gives "a.b/c.txt".
  std::u16string result =
      dot != std::u16string::npos && dot >= nameStart ? path.substr(0, dot) : path;
  result += ext;
  return result;
}

std::u16string IncludeTrailingPathDelimiter(const std::u16string& path) {
  // On POSIX, a separator added to an empty path would name the root folder.
  if (path.empty() || IsPathDelimiter(path.back())) return path;
  return path + PathDelim;
}

bool DeleteFile(const std::u16string& path) {
  if (path.empty()) return false;
  // Removes a link itself, not the file it points to.
  return ::unlink(ToNativePath(path).c_str()) == 0;
}

}  // namespace kiv::platform
