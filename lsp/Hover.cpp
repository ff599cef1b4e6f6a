// Hover; see Features.h.
#include "Data/DataFile.h"
#include "Features.h"
#include "Scan.h"
#include "TagGuide.h"
#include "Text.h"
#include "Utils/CommaText.h"
#include "pattern/PatternParser.h"
#include "platform/Path.h"

namespace kiv::lsp {

using kiv::analysis::ToUtf8;
using nlohmann::json;

namespace {

// Text as a Markdown code span, whatever backticks it holds.
std::string Code(const std::u16string& Text) {
  // A backtick in the text would end a span fenced by one backtick. Such text gets two, with a
  // space inside each fence so that a backtick at either end of the text does not join the fence.
  const std::string fence = Text.find(u'`') == std::u16string::npos ? "`" : "`` ";
  const std::string close = fence == "`" ? "`" : " ``";
  return fence + ToUtf8(Text) + close;
}

// One keyword may have several guide entries; they are shown one after another with a rule between
// them.
std::string TagText(const std::vector<const TTagDoc*>& Docs) {
  std::string text;
  for (const TTagDoc* doc : Docs) {
    if (!text.empty()) text += "\n\n---\n\n";
    text += "**" + Code(doc->Keyword) + "** " + ToUtf8(doc->Form) + "\n\n" + ToUtf8(doc->Value) +
            "\n\nExample: " + ToUtf8(doc->Example);
  }
  return text;
}

std::string VariableText(const TWorkspace& Workspace, const std::u16string& Path,
                         const std::u16string& Name) {
  // Name must be a kind followed by two digits, as VariableAt returns it: "MEMO50" splits into
  // "MEMO" and 50. This also keeps stoi from throwing.
  const std::u16string kind = Name.substr(0, Name.size() - 2);
  const int number = std::stoi(ToUtf8(Name.substr(Name.size() - 2)));
  std::string text = "**" + ToUtf8(Name) + "**: ";
  text += kind == u"MEMO" ? "text variable" : kind == u"COUNT" ? "numeric variable" : "flag";
  text += number >= 50 ? "; persists (slots 50–99 are kept in the variables file)"
                       : "; working storage (slots 00–49 start empty at every loading)";
  std::string sets, reads;
  int setCount = 0, readCount = 0;
  for (const std::u16string& file : FilesAround(Workspace, Path)) {
    const std::string name = ToUtf8(kiv::platform::ExtractFileName(file));
    for (const TVariableUse& use : VariableUses(Workspace.Lines(file))) {
      if (use.Name != Name) continue;
      (use.Sets ? setCount : readCount)++;
      std::string& list = use.Sets ? sets : reads;
      // Stops adding places once the list has reached 400 bytes, to keep the hover short. The
      // counters go on, so the number shown can be larger than the list. Lines are shown from 1.
      if (list.size() < 400) list += "\n- " + name + ":" + std::to_string(use.Line + 1);
    }
  }
  text += "\n\nSet in " + std::to_string(setCount) + " place(s)" + (sets.empty() ? "" : ":") + sets;
  text += "\n\nRead in " + std::to_string(readCount) + " place(s)";
  return text;
}

// The fields of a line that are patterns, by the kind of its file.
bool IsPatternField(TDataKind Kind, std::size_t Field) {
  return (Kind == TDataKind::B && Field == 0) || (Kind == TDataKind::A && Field <= 1);
}

std::string PatternText(const std::u16string& Field) {
  const std::u16string prepared = kiv::PrepareField(Field);
  std::string text = "Pattern " + Code(Field) + " is compared as " + Code(prepared) +
                     " (normalised: upper case, full-width letters, digits and punctuation as "
                     "ASCII; `#` is one digit)";
  // The fault is sought in the prepared text, the one that is compared, so its column counts there
  // and not in the field as the author wrote it.
  if (const auto fault = kiv::pattern::FindPatternFault(prepared)) {
    text +=
        "\n\nIt never matches: " + fault->Reason + " at column " + std::to_string(fault->Column);
  }
  return text;
}

json Markdown(const std::string& Text, int Line, int Begin, int End) {
  return {{"contents", {{"kind", "markdown"}, {"value", Text}}},
          {"range", LineRange(Line, Begin, End)}};
}

}  // namespace

// Tries three readings of the position in turn: a variable, a tag from the guide, a pattern field.
// The first that has something to say answers, and null means none did.
json Hover(const TWorkspace& Workspace, const std::u16string& Path, int Line, int Column) {
  const TLines lines = Workspace.Lines(Path);
  if (Line < 0 || Line >= static_cast<int>(lines.size())) return nullptr;
  const std::u16string& text = lines[static_cast<std::size_t>(Line)];
  // Comes before the tag guide because a variable is itself written as a tag. The range marked is
  // the whole tag around it, not just the name.
  if (const auto name = VariableAt(text, Column)) {
    const auto tag = TagAround(text, Column);
    return Markdown(VariableText(Workspace, Path, *name), Line, tag ? tag->Begin : Column,
                    tag ? tag->End : Column);
  }
  if (const auto tag = TagAround(text, Column)) {
    // TagAround also returns tags that run unclosed to the line's end, so the last character tells
    // how much to strip: "{IFTRUE}" (0 to 8) yields 6 characters from column 1, "{IFT" (0 to 4)
    // yields 3.
    const bool closed =
        text[static_cast<std::size_t>(tag->End - 1)] == u'}' && tag->End - tag->Begin > 1;
    const std::u16string inner =
        text.substr(static_cast<std::size_t>(tag->Begin + 1),
                    static_cast<std::size_t>(tag->End - tag->Begin - (closed ? 2 : 1)));
    const std::vector<const TTagDoc*> docs = DocsForTag(inner);
    // A tag the guide does not know is no dead end: it may stand inside a pattern, so control
    // falls through to the fields.
    if (!docs.empty()) return Markdown(TagText(docs), Line, tag->Begin, tag->End);
  }
  if (Workspace.IsCharacter(Path)) return nullptr;
  const TDataKind kind = Workspace.KindOf(Path);
  const std::vector<kiv::TFieldSpan> spans = kiv::CommaFieldSpans(text);
  const std::vector<std::u16string> fields = kiv::SplitCommaText(text);
  // Spans and fields are two readings of the same line, matched by index: the span places the
  // field in the line, the other holds its text. The shorter list bounds the loop.
  for (std::size_t i = 0; i < spans.size() && i < fields.size(); ++i) {
    const auto begin = static_cast<int>(spans[i].Begin), end = static_cast<int>(spans[i].End);
    // Column may equal end, so a cursor standing just after the field's last character still
    // counts as on it.
    if (Column < begin || Column > end || !IsPatternField(kind, i)) continue;
    return Markdown(PatternText(fields[i]), Line, begin, end);
  }
  return nullptr;
}

}  // namespace kiv::lsp
