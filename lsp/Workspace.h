// What the server knows of the author's files: the documents the editor has
// open (their unsaved text), the character files of the workspace, and
// which files make up each character.
//
// A character is found by its file's name ending in ".chr": in the
// workspace's folders, in the folder of every opened file and in that
// folder's parent (a data folder's character sits above it). A data file belongs to every
// character whose lists name it.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "OpenFiles.h"

namespace kiv::lsp {

using TLines = std::vector<std::u16string>;

// The data sets' kinds, by the first letter after "data" of their key.
enum class TDataKind { Control, A, B, C };

struct TDataFile {
  std::u16string Path;  // as the engine builds it: data folder + the list's name
  std::u16string Key;   // "data01" ... "datac2", lower case
  TDataKind Kind = TDataKind::B;
};

struct TCharacterFiles {
  std::u16string Character;
  std::u16string DataFolder;
  std::vector<TDataFile> Data;  // in list order; a file named twice is here twice
};

class TWorkspace {
 public:
  void AddFolder(const std::u16string& Folder);

  void Open(const std::u16string& Path, const std::string& Uri, const std::u16string& Text);
  void Change(const std::u16string& Path, const std::u16string& Text);
  void Close(const std::u16string& Path);
  bool IsOpen(const std::u16string& Path) const;
  // The URI the editor used for an open file, else one made from the path.
  std::string UriOf(const std::u16string& Path) const;

  // The text of a file as the author sees it: the editor's when open, the
  // disk's otherwise (code page 932); no lines when it cannot be read.
  TLines Lines(const std::u16string& Path) const;
  // Characters of the unsaved text that code page 932 cannot store: line
  // and column (0-based, UTF-16 units) of each.
  std::vector<std::pair<int, int>> Unstorable(const std::u16string& Path) const;

  const kiv::analysis::TOpenFiles& OpenFiles() const { return FOverlay; }

  std::vector<std::u16string> Characters() const;
  bool IsCharacter(const std::u16string& Path) const;
  // The characters Path is the file of, or one of whose data files it is.
  std::vector<std::u16string> CharactersOf(const std::u16string& Path) const;
  // The files of a character, as its (possibly unsaved) character file lists them.
  TCharacterFiles FilesOf(const std::u16string& Character) const;
  // The kind of a data file: that of the first list naming it; B when none does.
  TDataKind KindOf(const std::u16string& Path) const;

 private:
  void FindCharacters(const std::u16string& Folder);

  struct TDocument {
    std::string Uri;
    std::u16string Text;
  };
  std::map<std::string, TDocument> FDocuments;  // by ComparablePath
  kiv::analysis::TOpenFiles FOverlay;
  std::set<std::string> FSearched;                    // folders already searched for characters
  std::map<std::string, std::u16string> FCharacters;  // by ComparablePath
};

// Splits text at CR LF, CR or LF, as the engine splits a file.
TLines SplitText(const std::u16string& Text);

}  // namespace kiv::lsp
