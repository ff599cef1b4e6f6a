// The author's files as the server sees them; see Workspace.h.
#include "Workspace.h"

#include <cctype>

#include "Text.h"
#include "Uri.h"
#include "Utils/CharacterFile.h"
#include "Utils/CommaText.h"
#include "platform/CodePage.h"
#include "platform/Path.h"
#include "platform/TextFile.h"

namespace kiv::lsp {

using kiv::analysis::ComparablePath;

namespace {

// FilesOf collects the lists in this order, so it also decides which list KindOf finds first
// within a character.
constexpr const char16_t* kDataKeys[] = {u"data01", u"data02", u"dataa1", u"dataa2",
                                         u"datab1", u"datab2", u"datac1", u"datac2"};

TDataKind KindOfKey(std::u16string_view Key) {
  // The key must have at least five characters; the one after "data" decides, and "datab1" and
  // "datab2" reach the default.
  switch (Key[4]) {
    case u'0':
      return TDataKind::Control;
    case u'a':
      return TDataKind::A;
    case u'c':
      return TDataKind::C;
    default:
      return TDataKind::B;
  }
}

bool EndsWithChr(const std::string& Name) {
  if (Name.size() < 4) return false;
  std::string tail = Name.substr(Name.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".chr";
}

// The folder of a path, without its final separator.
std::u16string Parent(const std::u16string& Path) {
  std::u16string folder = kiv::platform::ExtractFilePath(Path);
  // A folder that is only a separator, the root, keeps it; without it the path would be empty.
  if (folder.size() > 1 && kiv::platform::IsPathDelimiter(folder.back())) folder.pop_back();
  return folder;
}

}  // namespace

// A line break ends a line and does not start one: "a\n" is one line, while "a\n\nb" is three with
// an empty one in the middle.
TLines SplitText(const std::u16string& Text) {
  TLines lines;
  std::size_t start = 0;
  while (start < Text.size()) {
    const std::size_t end = Text.find_first_of(u"\r\n", start);
    if (end == std::u16string::npos) {
      lines.push_back(Text.substr(start));
      break;
    }
    lines.push_back(Text.substr(start, end - start));
    start = end + 1;
    // The LF of a CR LF pair is skipped here, or it would count as a second, empty line.
    if (Text[end] == u'\r' && start < Text.size() && Text[start] == u'\n') ++start;
  }
  return lines;
}

void TWorkspace::AddFolder(const std::u16string& Folder) { FindCharacters(Folder); }

void TWorkspace::FindCharacters(const std::u16string& Folder) {
  // Each folder is listed once, however many files are opened in it. A character file created
  // there later becomes known only when it is opened.
  if (!FSearched.insert(ComparablePath(Folder)).second) return;
  const std::u16string prefix = kiv::platform::IncludeTrailingPathDelimiter(Folder);
  for (const std::string& name : kiv::platform::ListFileNames(Folder)) {
    if (!EndsWithChr(name)) continue;
    const std::u16string path = prefix + kiv::analysis::FromUtf8(name);
    // emplace keeps the first spelling of a path when the same file is met again.
    FCharacters.emplace(ComparablePath(path), path);
  }
}

void TWorkspace::Open(const std::u16string& Path, const std::string& Uri,
                      const std::u16string& Text) {
  // The text is kept twice: as UTF-16 for what the editor is shown, and below in the code page's
  // bytes for the analysis, which reads through FOverlay. Open, Change and Close must update both
  // together.
  FDocuments[ComparablePath(Path)] = {Uri, Text};
  FOverlay.Set(Path, kiv::platform::UnicodeToAnsi(Text));
  const std::u16string folder = Parent(Path);
  FindCharacters(folder);
  FindCharacters(Parent(folder));
  // The folder search sees only files on the disk, and only at its first visit, so an opened
  // character file is entered here as well.
  if (EndsWithChr(kiv::analysis::ToUtf8(Path))) FCharacters.emplace(ComparablePath(Path), Path);
}

void TWorkspace::Change(const std::u16string& Path, const std::u16string& Text) {
  const auto found = FDocuments.find(ComparablePath(Path));
  // A change to a file that is not open is ignored, which keeps FOverlay from holding a text that
  // FDocuments lacks.
  if (found == FDocuments.end()) return;
  found->second.Text = Text;
  FOverlay.Set(Path, kiv::platform::UnicodeToAnsi(Text));
}

void TWorkspace::Close(const std::u16string& Path) {
  // A closed character file stays in FCharacters; from now on its lines are read from the disk.
  FDocuments.erase(ComparablePath(Path));
  FOverlay.Remove(Path);
}

bool TWorkspace::IsOpen(const std::u16string& Path) const {
  return FDocuments.contains(ComparablePath(Path));
}

std::string TWorkspace::UriOf(const std::u16string& Path) const {
  const auto found = FDocuments.find(ComparablePath(Path));
  return found == FDocuments.end() ? UriOfPath(Path) : found->second.Uri;
}

TLines TWorkspace::Lines(const std::u16string& Path) const {
  const auto found = FDocuments.find(ComparablePath(Path));
  if (found != FDocuments.end()) return SplitText(found->second.Text);
  TLines lines;
  try {
    for (const std::string& line : kiv::platform::ReadLines(Path)) {
      lines.push_back(kiv::platform::AnsiToUnicode(line));
    }
  } catch (const std::exception&) {
  }
  return lines;
}

std::vector<std::pair<int, int>> TWorkspace::Unstorable(const std::u16string& Path) const {
  std::vector<std::pair<int, int>> found;
  const auto document = FDocuments.find(ComparablePath(Path));
  // Only an open document can hold such characters, since a file on the disk already consists of
  // the code page's bytes.
  if (document == FDocuments.end()) return found;
  const TLines lines = SplitText(document->second.Text);
  for (std::size_t line = 0; line < lines.size(); ++line) {
    for (std::size_t column = 0; column < lines[line].size(); ++column) {
      const char16_t unit = lines[line][column];
      if (unit != 0 && kiv::platform::AnsiCode(unit) < 0) {
        found.emplace_back(static_cast<int>(line), static_cast<int>(column));
      }
    }
  }
  return found;
}

std::vector<std::u16string> TWorkspace::Characters() const {
  std::vector<std::u16string> characters;
  // The order is that of the comparable paths, not the order in which the files were found.
  for (const auto& [key, path] : FCharacters) characters.push_back(path);
  return characters;
}

bool TWorkspace::IsCharacter(const std::u16string& Path) const {
  return FCharacters.contains(ComparablePath(Path));
}

// Reads the lists of the known characters again on each call instead of remembering them, so an
// unsaved edit to a character file counts at once. The cost grows with the number of characters.
std::vector<std::u16string> TWorkspace::CharactersOf(const std::u16string& Path) const {
  const std::string key = ComparablePath(Path);
  std::vector<std::u16string> characters;
  for (const auto& [characterKey, character] : FCharacters) {
    if (characterKey == key) {
      characters.push_back(character);
      // The path is the character file itself, so its lists need no reading.
      continue;
    }
    for (const TDataFile& file : FilesOf(character).Data) {
      if (ComparablePath(file.Path) == key) {
        characters.push_back(character);
        // Stops at the first match, so a character that names the file twice is returned once.
        break;
      }
    }
  }
  return characters;
}

TCharacterFiles TWorkspace::FilesOf(const std::u16string& Character) const {
  // Must be in place before the character file is read and last until its values are taken, so
  // that the editor's unsaved text is used instead of the disk's.
  kiv::analysis::TOpenFilesScope scope(FOverlay);
  TCharacterFiles files;
  files.Character = Character;
  // When reading fails, the result still names the character and holds whatever was collected
  // before the failure, so callers must expect empty Data.
  try {
    const kiv::TCharacterFile file(Character);
    files.DataFolder = file.DataFolder();
    for (const char16_t* key : kDataKeys) {
      // One value can name several files: "b.txt,c.txt" under "datab1" gives two entries of kind B
      // with the same key.
      for (const std::u16string& name : kiv::SplitCommaText(file.ReadValue(key))) {
        files.Data.push_back({file.ExpandPath(name), key, KindOfKey(key)});
      }
    }
  } catch (const std::exception&) {
  }
  return files;
}

TDataKind TWorkspace::KindOf(const std::u16string& Path) const {
  const std::string key = ComparablePath(Path);
  // Characters are tried in the order of their comparable paths, and within one the lists in the
  // order of kDataKeys. A file named under both "data01" and "datab1" of one character is
  // therefore Control.
  for (const auto& [characterKey, character] : FCharacters) {
    for (const TDataFile& file : FilesOf(character).Data) {
      if (ComparablePath(file.Path) == key) return file.Kind;
    }
  }
  return TDataKind::B;
}

}  // namespace kiv::lsp
