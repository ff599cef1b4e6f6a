// Control conditions with effects or constant values; see Conditions.h.
#include "Conditions.h"

#include <algorithm>
#include <vector>

#include "Character/Script/CharacterState.h"
#include "Character/Script/ExpandScript.h"
#include "Character/Script/KeywordTable.h"
#include "Session.h"
#include "Utils/TextUtils.h"

namespace kiv::analysis {
namespace {

// Keywords whose value follows from their operands alone.
constexpr std::u16string_view kPure[] = {
    u"%",       u"*",      u"+",    u"-",      u"/",       u"<=",      u"<",        u"==",
    u">=",      u">",      u"AND",  u"ABS:",   u"ARCCOS:", u"ARCSIN:", u"ARCTAN:",  u"COS:",
    u"CEIL:",   u"EQ",     u"EXP:", u"FLOOR:", u"IFTRUE",  u"IFFALSE", u"ISSAMED",  u"LIKE",
    u"LENGTH:", u"LEFT",   u"LOG",  u"MAX",    u"MIN",     u"MID",     u"NOT:TRUE", u"NOT:FALSE",
    u"NE",      u"OR",     u"POS",  u"PI",     u"RIGHT",   u"ROUND:",  u"SIN:",     u"SQRT:",
    u"SQR:",    u"TRUNC:", u"TAN:", u"XOR",    u"\\",      u"^",       u"DATEDIFF"};

// The keyword that takes a tag, judged from its text with every inner tag
// standing as "0"; empty when none does (the tag stays as text).
std::u16string_view KeywordOf(const std::u16string& Text) {
  // Text[0] is read below, so an empty tag leaves here.
  if (Text.empty()) return {};
  kiv::TCharacterState state;
  const size_t bar = Text.find(u'|');
  // The fifth field is the place just after the first bar: for "MAX0|5" the bar is at 4 and the
  // field is 5. Since a bar at index 0 already gives 1, 0 can only mean that there is no bar.
  const kiv::TTag tag{state,
                      Text,
                      Text,
                      static_cast<int>(Text.size()),
                      bar == std::u16string::npos ? 0 : static_cast<int>(bar) + 1,
                      0};
  // The first keyword in table order that takes the tag wins; comparing the first character spares
  // most calls of IsTaken.
  for (const kiv::TKeyword& k : kiv::KeywordTable()) {
    if (k.First == Text[0] && kiv::IsTaken(k, tag)) return k.Name;
  }
  return {};
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// One tag of a condition: its text with inner tags as written, and the
// same with each inner tag as "0".
struct TTagText {
  std::u16string Written;
  std::u16string Flat;
};

// Scans once with a stack of open braces. A tag is listed when its brace closes, so inner tags
// come before the one around them: "{MAX{COUNT01}|5}" gives COUNT01, then a tag written
// "MAX{COUNT01}|5" with the flat text "MAX0|5". A brace that never closes gives no tag, and a
// closing brace with none open is passed over.
std::vector<TTagText> TagsOf(const std::u16string& Text) {
  struct TOpen {
    size_t At;
    std::u16string Flat;
  };
  std::vector<TOpen> open;
  std::vector<TTagText> tags;
  for (size_t i = 0; i < Text.size(); ++i) {
    const char16_t c = Text[i];
    if (c == u'{') {
      open.push_back({i, {}});
    } else if (c == u'}' && !open.empty()) {
      // Moved out before the pop, which destroys the element.
      TOpen o = std::move(open.back());
      open.pop_back();
      tags.push_back({Text.substr(o.At + 1, i - o.At - 1), std::move(o.Flat)});
      if (!open.empty()) open.back().Flat += u'0';
    } else if (!open.empty()) {
      open.back().Flat += c;
    }
  }
  return tags;
}

class TConditionLinter {
 public:
  TConditionLinter(const kiv::TCharacter& Character, const std::set<std::u16string>& SetVariables,
                   TDiagnosticsSink& Sink)
      : FCharacter(Character), FSetVariables(SetVariables), FSink(Sink) {}

  void Run() {
    for (const auto which : {kiv::dsData01, kiv::dsData02}) {
      const auto& set = FCharacter.Data0(which);
      for (uint32_t i = 0; i < set.Data().size(); ++i) {
        const std::u16string& condition = set.Data()[i].Condition;
        if (condition == kiv::kPrior) continue;
        const auto source = set.Sources().SourceOf(i);
        // An entry with no recorded source file is reported under the character's own file name.
        Lint(which, condition, source.File != nullptr ? *source.File : FCharacter.FileName(),
             source.Line);
      }
    }
  }

 private:
  // Gives at most one warning per condition: the first effect found, else a constant value. A
  // condition without tags gets none, though its value is constant too.
  void Lint(kiv::TDataSet Which, const std::u16string& Condition, const std::u16string& File,
            uint32_t Line) {
    const std::vector<TTagText> tags = TagsOf(Condition);
    if (tags.empty()) return;
    bool constant = true;
    std::vector<std::u16string> unset;
    for (const TTagText& tag : tags) {
      // Effects are looked for in the written text, since the variable's name and the sign after
      // it stand there.
      if (const auto effect = Effect(tag.Written)) {
        Warn(File, Line,
             u"this condition has an effect: {" + tag.Written + u"} " + *effect + u" every time " +
                 DataSetName(Which) +
                 u" is asked, whether or not the entry answers (put it in the answer)");
        // Leaving here also keeps a tag found to change a variable or run a program away from the
        // ExpandScript call below, so that linting does not carry it out.
        return;
      }
      if (const auto use = VariableUse(tag.Written)) {
        if (FSetVariables.count(use->Name) > 0) {
          // One variable that some script sets is enough to make the value open, but the loop goes
          // on: a later tag may still have an effect to report.
          constant = false;
        } else if (std::find(unset.begin(), unset.end(), use->Name) == unset.end()) {
          unset.push_back(use->Name);
        }
        // A variable no script sets leaves the condition constant; its name is kept, once, for the
        // message.
        continue;
      }
      // Judged on the flat text, where an inner tag looks like a plain operand; the inner tag
      // itself was judged earlier in the loop.
      const std::u16string_view keyword = KeywordOf(tag.Flat);
      if (keyword.empty()) continue;  // stays as text
      constant =
          constant && std::find(std::begin(kPure), std::end(kPure), keyword) != std::end(kPure);
    }
    if (!constant) return;
    // A fresh state takes the place of a conversation's, which is enough because no tag left
    // depends on a variable that scripts set. Only a result that normalises to exactly TRUE counts
    // as true; other text counts as false.
    kiv::TCharacterState state;
    const bool value = kiv::NormalizeText(kiv::ExpandScript(state, Condition)) == u"TRUE";
    std::u16string why = u"it reads nothing that can change";
    if (!unset.empty()) {
      why.clear();
      // Two names read "{MEMO54}, {COUNT01}", in the order the condition closes their tags.
      for (const std::u16string& name : unset) why += (why.empty() ? u"{" : u", {") + name + u"}";
      why += (unset.size() == 1 ? u" is" : u" are") +
             std::u16string(
                 u" never set, so the value never changes (unless the variables file "
                 u"holds one)");
    }
    Warn(File, Line,
         u"this condition is always " + std::u16string(value ? u"True" : u"False") + u": " + why +
             (value ? u"; the entry answers whenever " + std::u16string(DataSetName(Which)) +
                          u" reaches it"
                    : u"; the entry never answers"));
  }

  // What a tag with an effect does, or nothing.
  static std::optional<std::u16string> Effect(const std::u16string& Tag) {
    // Merely reading a variable is no effect, so VariableUse must also say that the tag sets it.
    if (const auto use = VariableUse(Tag); use && use->Sets) return u"changes " + use->Name;
    if (Tag.starts_with(u"SHELL:") || (Tag.starts_with(u"ENTRUST") && Tag.find(u'|') != Tag.npos)) {
      return u"runs a program";
    }
    return std::nullopt;
  }

  void Warn(const std::u16string& File, uint32_t Line, const std::u16string& Message) {
    FSink.Report({File, static_cast<int32_t>(Line), TSeverity::Warning, Message});
  }

  // References only: the linter lives for one call of LintConditions, and its arguments must
  // outlive it.
  const kiv::TCharacter& FCharacter;
  const std::set<std::u16string>& FSetVariables;
  TDiagnosticsSink& FSink;
};

}  // namespace

// Takes a kind, exactly two digits, then either the end or a sign that sets. "COUNT01+1" has its
// digits at 5 and 6 and a plus at 7, so it sets COUNT01; "MEMO54" ends after its digits and is a
// read; "MEMO543" is neither and gives nothing.
std::optional<TVariableUse> VariableUse(const std::u16string& Tag) {
  for (const std::u16string_view kind : {u"MEMO", u"COUNT", u"FLAG"}) {
    const size_t digits = kind.size();
    if (!Tag.starts_with(kind) || Tag.size() < digits + 2) continue;
    if (!IsDigit(Tag[digits]) || !IsDigit(Tag[digits + 1])) continue;
    TVariableUse use{Tag.substr(0, digits + 2), false};
    if (Tag.size() == digits + 2) return use;
    const char16_t next = Tag[digits + 2];
    // The letter C sets a MEMO only; after a COUNT or FLAG it makes the tag no variable use.
    use.Sets = next == u':' || next == u'+' || next == u'-' || next == u'!' ||
               (kind == u"MEMO" && next == u'C');
    if (use.Sets) return use;
  }
  return std::nullopt;
}

void LintConditions(const kiv::TCharacter& Character, const std::set<std::u16string>& SetVariables,
                    TDiagnosticsSink& Sink) {
  TConditionLinter(Character, SetVariables, Sink).Run();
}

}  // namespace kiv::analysis
