// Completion; see Features.h.
#include <set>

#include "Features.h"
#include "Scan.h"
#include "TagGuide.h"
#include "Text.h"
#include "Utils/TextUtils.h"
#include "platform/Path.h"

namespace kiv::lsp {

using kiv::analysis::ToUtf8;
using nlohmann::json;

namespace {

// The protocol's CompletionItemKind values used here.
enum TItemKind { kVariable = 6, kProperty = 10, kKeyword = 14, kFile = 17, kConstant = 21 };

// Offered in full on a key line, whatever is already typed there.
constexpr const char* kKeys[] = {"version", "name",   "folder", "data01", "data02", "dataa1",
                                 "dataa2",  "datab1", "datab2", "datac1", "datac2"};
constexpr const char* kMarkers[] = {"PRIOR", "ENDOFDATA", "NothingSaid", "Repeated"};

json Item(const std::string& Label, int Kind, const std::string& Detail) {
  return {{"label", Label}, {"kind", Kind}, {"detail", Detail}};
}

// What an author types after "{": IFTRUE and IFFALSE are both written "IF",
// NOT:TRUE and NOT:FALSE both "NOT:".
std::u16string Typed(const std::u16string& Keyword) {
  if (Keyword.starts_with(u"IFT") || Keyword.starts_with(u"IFF")) return u"IF";
  if (Keyword.starts_with(u"NOT:")) return u"NOT:";
  return Keyword;
}

// Fills the list from the tag guide, one item for each form an author types. The label is that
// typed form, while detail and documentation come from the guide entry.
void AddTags(json& Items) {
  std::set<std::u16string> seen;
  for (const TTagDoc& doc : TagDocs()) {
    const std::u16string typed = Typed(doc.Keyword);
    // Two keywords can share a typed form: once IFTRUE has given "IF", IFFALSE is skipped, so the
    // item shows the form and example of whichever entry the guide lists first.
    if (!seen.insert(typed).second) continue;
    json item = Item(ToUtf8(typed), kKeyword, ToUtf8(PlainText(doc.Form)));
    item["documentation"] = {{"kind", "markdown"},
                             {"value", ToUtf8(doc.Value) + "\n\nExample: " + ToUtf8(doc.Example)}};
    Items.push_back(std::move(item));
  }
}

void AddVariables(const TWorkspace& Workspace, const std::u16string& Path, json& Items) {
  // A set, so a variable used in several places or files gives one item, and the items come out
  // sorted by name.
  std::set<std::u16string> names;
  for (const std::u16string& file : FilesAround(Workspace, Path)) {
    for (const TVariableUse& use : VariableUses(Workspace.Lines(file))) names.insert(use.Name);
  }
  for (const std::u16string& name : names) {
    // The tens digit decides. VariableUses yields only names that end in two digits, so size() - 2
    // is a valid index: MEMO50 has '5' and persists, COUNT49 has '4' and does not.
    const bool persists = name[name.size() - 2] >= u'5';
    Items.push_back(Item(ToUtf8(name), kVariable,
                         persists ? "persists in the variables file" : "working storage"));
  }
}

void AddCharacterFileItems(const TWorkspace& Workspace, const std::u16string& Path,
                           const TLines& Lines, int Line, json& Items) {
  // Must come before the parity test: -1 % 2 is -1 in C++, so a negative line would pass as a
  // value line and index Lines below zero.
  if (Line < 0) return;
  // Keys and values alternate: with 0-based lines, an even line holds a key and the odd line after
  // it that key's value.
  if (Line % 2 == 0) {
    for (const char* key : kKeys) Items.push_back(Item(key, kProperty, "character file key"));
    return;
  }
  const std::u16string key = kiv::LowerCaseAscii(
      Line - 1 < static_cast<int>(Lines.size()) ? Lines[static_cast<std::size_t>(Line - 1)] : u"");
  // Only keys of the shape "data" plus two characters take a file name: "data01" and "dataa1"
  // pass, "folder" does not.
  if (!key.starts_with(u"data") || key.size() != 6) return;
  const std::u16string folder = Workspace.FilesOf(Path).DataFolder;
  for (const std::string& name : kiv::platform::ListFileNames(folder)) {
    Items.push_back(Item(name, kFile, "in the data folder"));
  }
}

}  // namespace

json Completion(const TWorkspace& Workspace, const std::u16string& Path, int Line, int Column) {
  json items = json::array();
  const TLines lines = Workspace.Lines(Path);
  if (Workspace.IsCharacter(Path)) {
    AddCharacterFileItems(Workspace, Path, lines, Line, items);
  } else {
    const std::u16string text = Line >= 0 && Line < static_cast<int>(lines.size())
                                    ? lines[static_cast<std::size_t>(Line)]
                                    : u"";
    // Only the presence of an open tag matters here, not its column. A line outside the text was
    // read as empty, so it has no open tag and the list stays empty.
    if (OpenTagBefore(text, Column)) {
      AddTags(items);
      for (const char* marker : kMarkers) items.push_back(Item(marker, kConstant, "marker"));
      AddVariables(Workspace, Path, items);
    }
  }
  return {{"isIncomplete", false}, {"items", items}};
}

}  // namespace kiv::lsp
