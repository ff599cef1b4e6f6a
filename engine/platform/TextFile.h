// Text files of lines, in code page 932 bytes.
//
// Reading: the file is read and split at CR LF, CR or LF; a NUL byte ends the
// text; a final line break adds no empty line. A reader that needs only the
// first lines says how many, and no more of the file is read than those
// lines take (a file of millions of lines costs what its head costs).
// Writing: every line followed by CR LF. A write replaces the file only once
// the new content is complete on disk (a temporary file in the same folder,
// flushed, then renamed over the old one), so a failure mid-write (a full
// disk among them) never loses the previous file; the temporary file is
// removed on every failure. Beyond that:
//  - a path that is a symbolic link (or a chain of them) writes the file the
//    link names; the link stays a link;
//  - what is not a regular file (a folder, a device, a pipe, a socket, a loop
//    of links) is never written, replaced or created over: the write fails;
//  - a replaced file keeps its mode, and its owner and group where the
//    process may set them;
//  - a file that is read-only (no write permission at all, or none for this
//    process) is not written: the write fails and the file stays as it was;
//  - when the folder refuses new files (its permissions or a read-only mount)
//    but holds a writable file of that name, the file is overwritten in
//    place: it first grows to the new length, so that a full disk fails
//    before any old byte changes, and when a later step fails the old bytes
//    and length are put back. Only a process that dies midway, or a disk that
//    fails the putting back too, can leave such a file partly written;
//  - temporary files that a writer left behind when it died (their process
//    is gone) are removed from the folder at the next write there; another
//    process's temporary file that is still being written stays, and so does
//    every file of any other name.
// On Windows the files are named through the wide-character API and the
// replace is MoveFileExW; a file is read-only by its attribute.
//
// On POSIX every system call that reads or writes a file goes through a
// table of calls that only tests replace, to make any of them fail, or end
// the process, at that point; the table belongs to that side alone.
//
// An overlay lets a tool read text it holds in place of a file on disk (an
// editor's unsaved buffer), so the engine's own loaders check what the author
// sees rather than what was last saved. It belongs to the thread that sets
// it: a host's characters, loaded on other threads, never see it.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::platform {

using TStringList = std::vector<std::string>;

// Splits byte text into lines by the reading rules above.
TStringList SplitLines(std::string_view bytes);

constexpr std::size_t kAllLines = std::numeric_limits<std::size_t>::max();

// Text that stands in for files on disk while it is set.
class TReadOverlay {
 public:
  virtual ~TReadOverlay() = default;
  // The code page 932 bytes to read instead of the file's, or null to read
  // the file itself.
  virtual const std::string* Find(const std::u16string& path) const = 0;
};

// Sets the overlay ReadLines asks first on the calling thread (null for
// none); gives the one set before, to be set again afterwards.
TReadOverlay* SetReadOverlay(TReadOverlay* overlay);

// The bytes the calling thread's overlay holds for the path, or null.
const std::string* OverlaidText(const std::u16string& path);

// Reads the file's first maxLines lines (all of them by default), from the
// overlay's text when it holds the path. Throws kiv::EFileError when the file
// does not exist or cannot be read.
TStringList ReadLines(const std::u16string& path, std::size_t maxLines = kAllLines);

// Writes the lines (each followed by CR LF) safely, as described above.
// Throws kiv::EFileError when the file cannot be written; the old file then
// stays as it was.
void WriteLines(const std::u16string& path, const TStringList& lines);

}  // namespace kiv::platform
