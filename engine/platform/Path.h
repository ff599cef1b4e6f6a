// File names and paths.
//
// Paths are engine text (UTF-16, coming from code page 932). On POSIX they
// are converted to the file system's UTF-8 when a file is touched, and a
// backslash is taken as a path separator, so characters authored on Windows
// (data lists such as "sub\talk.txt") load unchanged. On Windows they go to
// the wide-character API as they are, so Japanese paths work whatever the
// system's code page, and "/" is taken as "\".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kiv::platform {

// The separator that the engine appends when it builds a folder path.
extern const char16_t PathDelim;

// True for both "\" and "/" on POSIX, "\" and "/" on Windows.
bool IsPathDelimiter(char16_t c);

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);

// The path with the platform's separators, in UTF-8: what POSIX takes (on
// Windows the engine hands paths to the wide-character API instead).
std::string ToNativePath(std::u16string_view path);

// True when a regular file (not a folder) exists at the path.
bool FileExists(const std::u16string& path);

// What a path names, links followed. Missing covers whatever cannot be
// looked at (a missing folder on the way, one that may not be searched), so
// that writing there fails as it would for a missing file; a link that names
// nothing yet is Missing too, since writing through it makes the file.
enum class TFileKind { Missing, Regular, Folder, Device, Pipe, Socket, LinkLoop };
TFileKind KindOfFile(const std::u16string& path);

// True when both paths name one existing file, however they are written
// (links followed, "." and ".." and doubled separators, hard links).
bool SameFile(const std::u16string& a, const std::u16string& b);

// The folder part of a path: everything up to and including the last
// separator; empty when there is none.
std::u16string ExtractFilePath(const std::u16string& path);

// The name part: everything after the last separator.
std::u16string ExtractFileName(const std::u16string& path);

// Replaces the last extension of the file name (from its last "." after the
// last separator) by `ext` (which includes its dot); a name without extension
// gets `ext` appended.
std::u16string ChangeFileExt(const std::u16string& path, std::u16string_view ext);

// The path with PathDelim appended unless it already ends in a separator.
// The empty text stays empty.
std::u16string IncludeTrailingPathDelimiter(const std::u16string& path);

// The names (UTF-8) of the regular files in a folder, sorted by their bytes;
// none when the folder cannot be read. For authoring tools that offer the
// files an author may name.
std::vector<std::string> ListFileNames(const std::u16string& folder);

// Deletes a file; false when it could not be deleted.
bool DeleteFile(const std::u16string& path);

}  // namespace kiv::platform
