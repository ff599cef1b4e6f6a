// The unsaved text of files an editor holds open, read by the engine's
// loaders in place of the files on disk while a TOpenFilesScope lasts, so a
// check sees what the author sees.
//
// Paths are compared after "\" becomes "/" and "." and ".." parts are
// resolved in the text (no link is followed): the engine names a data file as
// its folder followed by the list's name, the editor names it by its own path.
#pragma once

#include <map>
#include <string>

#include "platform/TextFile.h"

namespace kiv::analysis {

class TOpenFiles : public kiv::platform::TReadOverlay {
 public:
  // Bytes: the file's text in code page 932.
  void Set(const std::u16string& Path, std::string Bytes);
  void Remove(const std::u16string& Path);
  const std::string* Find(const std::u16string& Path) const override;

 private:
  std::map<std::string, std::string> FFiles;  // by the compared form of the path
};

// Lets the calling thread's loaders read Files while it lasts.
class TOpenFilesScope {
 public:
  explicit TOpenFilesScope(const TOpenFiles& Files)
      : FBefore(kiv::platform::SetReadOverlay(const_cast<TOpenFiles*>(&Files))) {}
  ~TOpenFilesScope() { kiv::platform::SetReadOverlay(FBefore); }
  TOpenFilesScope(const TOpenFilesScope&) = delete;
  TOpenFilesScope& operator=(const TOpenFilesScope&) = delete;

 private:
  kiv::platform::TReadOverlay* FBefore;
};

// The form in which two paths of one file compare equal.
std::string ComparablePath(const std::u16string& Path);

}  // namespace kiv::analysis
