// The checks of kiv check beyond the loaders; see Lint.h.
#include "Lint.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "Character/DataSets.h"
#include "Character/Script/KeywordTable.h"
#include "Conditions.h"
#include "Data/DataFile.h"
#include "Reachability.h"
#include "Session.h"
#include "Text.h"
#include "Utils/CharacterFile.h"
#include "Utils/TextUtils.h"
#include "pattern/Pattern.h"
#include "pattern/PatternParser.h"
#include "platform/Path.h"

namespace kiv::analysis {

namespace {

// The keys the loader reads: its own and the data sets' lists.
const std::vector<std::u16string>& KnownKeys() {
  static const std::vector<std::u16string> kKeys = [] {
    std::vector<std::u16string> keys = {u"version", u"name", u"folder"};
    for (const kiv::TDataSetRow& row : kiv::kDataSets) keys.emplace_back(row.Key);
    return keys;
  }();
  return kKeys;
}

bool IsKnownKey(const std::u16string& Key) {
  return std::find(KnownKeys().begin(), KnownKeys().end(), Key) != KnownKeys().end();
}

std::u16string Quoted(const std::u16string& Text) { return u"\"" + Text + u"\""; }

// A key line that reads like a value: a file list, a number, a name.
bool LooksLikeValue(const std::u16string& Key) {
  if (Key.empty()) return true;
  if (std::all_of(Key.begin(), Key.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
    return true;
  }
  return std::any_of(Key.begin(), Key.end(), [](char16_t c) {
    return c == u'.' || c == u',' || c == u' ' || c == u'\\' || c == u'/' || c >= 0x80;
  });
}

// One entry's script: where it is and what it is.
struct TScript {
  const std::u16string* File;
  uint32_t Line;
  std::u16string Text;
  bool Condition;  // a control condition (stored normalised)
};

class TLinter {
 public:
  TLinter(kiv::TCharacter& Character, TDiagnosticsSink& Sink, TQuestionMemo* Memo = nullptr)
      : FCharacter(Character), FSink(Sink), FMemo(Memo) {}

  TReachability Run() {
    CollectScripts();
    for (const TScript& s : FScripts) LintScript(s);
    TReachability reachability = AnalyseReachability(FCharacter, FMemo);
    for (const TDiagnostic& d : reachability.Findings) FSink.Report(d);
    Variables();
    LintConditions(FCharacter, FSetVariables, FSink);
    return reachability;
  }

  void RunOn(const std::u16string& File, const std::u16string& Script) {
    LintScript({&File, 0, Script, false});
  }

 private:
  void Warn(const std::u16string* File, uint32_t Line, const std::u16string& Message) {
    FSink.Report({File != nullptr ? *File : FCharacter.FileName(), static_cast<int32_t>(Line),
                  TSeverity::Warning, Message});
  }

  template <class Set, class Get>
  void AddScripts(const Set& S, Get GetText, bool Condition) {
    for (uint32_t i = 0; i < S.Data().size(); ++i) {
      const auto source = S.Sources().SourceOf(i);
      const std::u16string* text = GetText(S.Data()[i]);
      if (text != nullptr) FScripts.push_back({source.File, source.Line, *text, Condition});
    }
  }

  void CollectScripts() {
    auto& c = FCharacter;
    for (const auto which : {kiv::dsData01, kiv::dsData02}) {
      const auto& set = c.Data0(which);
      AddScripts(
          set,
          [](const kiv::TDatum0& d) -> const std::u16string* {
            return d.Condition == kiv::kPrior ? nullptr : &d.Condition;
          },
          true);
      AddScripts(
          set,
          [](const kiv::TDatum0& d) -> const std::u16string* {
            return d.Condition == kiv::kPrior ? nullptr : &d.Answer;
          },
          false);
    }
    for (const auto which : {kiv::dsDataA1, kiv::dsDataA2}) {
      AddScripts(
          c.DataA(which),
          [](const kiv::TDatumA& d) -> const std::u16string* {
            return d.LastPattern == kiv::kPrior ? nullptr : &d.Answer;
          },
          false);
    }
    for (const auto which : {kiv::dsDataB1, kiv::dsDataB2}) {
      AddScripts(
          c.DataB(which),
          [](const kiv::TDatumB& d) -> const std::u16string* {
            return d.InputPattern == kiv::kPrior ? nullptr : &d.Answer;
          },
          false);
    }
    for (const auto which : {kiv::dsDataC1, kiv::dsDataC2}) {
      AddScripts(
          c.DataC(which),
          [](const kiv::TDatumC& d) -> const std::u16string* {
            return d.Answer == kiv::kPrior ? nullptr : &d.Answer;
          },
          false);
    }
  }

  // Whether the keyword table takes a tag whose whole text is N.
  static bool Taken(const std::u16string& N) {
    kiv::TCharacterState state;
    const size_t bar = N.find(u'|');
    const kiv::TTag tag{state,
                        N,
                        N,
                        static_cast<int>(N.size()),
                        bar == std::u16string::npos ? 0 : static_cast<int>(bar) + 1,
                        0};
    return kiv::SelectKeyword(tag) != nullptr;
  }

  // "MEMO5..." as "MEMO05...": a variable named with one digit, which no
  // keyword takes; empty for any other tag.
  static std::u16string WithTwoDigitNumber(const std::u16string& N) {
    for (const std::u16string_view name : {u"MEMO", u"COUNT", u"FLAG"}) {
      const size_t at = name.size();
      const auto isDigit = [&](size_t i) { return i < N.size() && N[i] >= u'0' && N[i] <= u'9'; };
      if (N.starts_with(name) && isDigit(at) && !isDigit(at + 1)) {
        return N.substr(0, at) + u"0" + N.substr(at);
      }
    }
    return u"";
  }

  static std::u16string NearestKeyword(const std::u16string& Head) {
    std::u16string letters;
    for (char16_t c : Head) {
      if ((c < u'A' || c > u'Z') && c != u':') break;
      letters += c;
    }
    std::u16string best;
    size_t bestDistance = SIZE_MAX;
    for (const kiv::TKeyword& k : kiv::KeywordTable()) {
      const std::u16string name(k.Name);
      if (name.empty() || name[0] < u'A' || name[0] > u'Z') continue;
      // Compare with as many letters as the keyword has, so that an operand
      // written right after the name does not count against it.
      const std::u16string head = letters.substr(
          0,
          std::max(name.size(), letters.size() < name.size() + 1 ? letters.size() : name.size()));
      const size_t d = std::min(EditDistance(letters, name), EditDistance(head, name));
      // A near miss is at most one edit in three letters of the keyword: a
      // short keyword is no hint for any word that happens to begin alike.
      if (d < bestDistance && d * 3 <= name.size()) {
        bestDistance = d;
        best = name;
      }
    }
    return best;
  }

  // One tag: R its text with inner tags as written, Static whether it holds
  // no inner tag.
  void LintTag(const TScript& S, const std::u16string& R, bool Static) {
    const std::u16string N = kiv::NormalizeText(R);
    if (N.empty()) return;
    const std::u16string show = u"{" + R + u"}";
    if (N == u"PRIOR" || N == u"ENDOFDATA" || N == u"NOTHINGSAID" || N == u"REPEATED") {
      Warn(S.File, S.Line,
           u"the marker " + show + u" does nothing in " +
               (S.Condition ? u"a condition" : u"an answer") +
               u": {PRIOR} and {ENDOFDATA} count only as a line's first field, {NothingSaid} "
               u"and {Repeated} only in patterns");
      return;
    }
    if (N.starts_with(u"FLAG") && N.size() > 7 && N[6] == u':' && Static) {
      const std::u16string value = N.substr(7);
      if (value != u"TRUE" && value != u"FALSE") {
        Warn(S.File, S.Line, show + u" sets nothing: the value after \":\" must be True or False");
      }
      return;
    }
    if (N.starts_with(u"IF") && !N.starts_with(u"IFTRUE") && !N.starts_with(u"IFFALSE")) {
      // "{IF{FLAG01}a|b}": the inner tag stands right after IF.
      if (!(R.size() > 2 && R[2] == u'{')) {
        Warn(S.File, S.Line,
             show +
                 u" is no selection: IF must be followed directly by a tag giving True or "
                 u"False, as in {IF{FLAG01}yes|no}");
      }
      return;
    }
    if (N[0] < u'A' || N[0] > u'Z') return;  // comments and operators
    if (Static) {
      if (Taken(N)) return;
    } else {
      // With inner tags only the text before the first is known: some
      // keyword must be able to begin with it or be begun by it.
      const std::u16string head = N.substr(0, N.find(u'{'));
      for (const kiv::TKeyword& k : kiv::KeywordTable()) {
        const std::u16string name(k.Name);
        if (name.starts_with(head) || (!k.When.Exact && head.starts_with(name))) return;
      }
    }
    const std::u16string twoDigits = WithTwoDigitNumber(N);
    const std::u16string nearest = twoDigits.empty() ? NearestKeyword(N) : u"";
    Warn(S.File, S.Line,
         u"unknown tag " + show + u": no keyword takes it, so it stays as text (a comment)" +
             (!twoDigits.empty() ? u"; the variable numbers take two digits: {" + twoDigits + u"}"
              : nearest.empty()  ? u""
                                 : u"; did you mean " + nearest + u"?"));
  }

  void LintScript(const TScript& S) {
    // Tags innermost first: a stack of open braces, each with whether an
    // inner tag closed inside it.
    struct TOpen {
      size_t At;
      bool HasInner;
    };
    std::vector<TOpen> open;
    const std::u16string& t = S.Text;
    for (size_t i = 0; i < t.size(); ++i) {
      if (t[i] == u'{') {
        open.push_back({i, false});
      } else if (t[i] == u'}') {
        if (open.empty()) {
          Warn(S.File, S.Line,
               u"a closing brace with no opening brace before it: the whole " +
                   std::u16string(S.Condition ? u"condition" : u"answer") + u" expands to nothing");
          return;
        }
        const TOpen o = open.back();
        open.pop_back();
        LintTag(S, t.substr(o.At + 1, i - o.At - 1), !o.HasInner);
        if (!open.empty()) open.back().HasInner = true;
      }
    }
    if (!open.empty()) {
      Warn(S.File, S.Line,
           u"an opening brace is never closed: the " +
               std::u16string(S.Condition ? u"condition" : u"answer") + u" is cut at \"" +
               t.substr(open.front().At, 12) + u"\"");
    }
  }

  // Variables that scripts read in their plain forms ({MEMOnn}, {COUNTnn},
  // {FLAGnn}) but no script ever sets.
  void Variables() {
    std::vector<std::pair<std::u16string, const TScript*>> reads;  // first read, in order
    std::set<std::u16string>& sets = FSetVariables;
    for (const TScript& s : FScripts) {
      const std::u16string n = kiv::NormalizeText(s.Text);
      for (const std::u16string kind : {u"MEMO", u"COUNT", u"FLAG"}) {
        const std::u16string open = u"{" + kind;
        for (size_t at = n.find(open); at != std::u16string::npos; at = n.find(open, at + 1)) {
          const size_t digits = at + open.size();
          if (digits + 2 >= n.size() + 0 || !IsDigit(n[digits]) || !IsDigit(n[digits + 1]))
            continue;
          if (digits + 2 >= n.size()) continue;
          const std::u16string name = kind + n.substr(digits, 2);
          const char16_t next = n[digits + 2];
          if (next == u'}') {
            if (std::none_of(reads.begin(), reads.end(),
                             [&](const auto& r) { return r.first == name; })) {
              reads.emplace_back(name, &s);
            }
          } else if (next == u':' || next == u'+' || next == u'-' || next == u'!' ||
                     (kind == u"MEMO" && next == u'C')) {
            sets.insert(name);
          }
        }
      }
    }
    for (const auto& [name, script] : reads) {
      if (sets.count(name) > 0) continue;
      Warn(script->File, script->Line,
           u"{" + name + u"} is read here but no entry ever sets it" +
               (name[0] == u'M'   ? u" (it stays empty"
                : name[0] == u'C' ? u" (it stays 0"
                                  : u" (it stays False") +
               u" unless the variables file holds a value)");
    }
  }

  static bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

  kiv::TCharacter& FCharacter;
  TDiagnosticsSink& FSink;
  TQuestionMemo* FMemo;
  std::vector<TScript> FScripts;
  std::set<std::u16string> FSetVariables;  // the variables some script sets
};

}  // namespace

size_t EditDistance(std::u16string_view A, std::u16string_view B) {
  std::vector<size_t> row(B.size() + 1);
  for (size_t j = 0; j <= B.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= A.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= B.size(); ++j) {
      const size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (A[i - 1] == B[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[B.size()];
}

void LintCharacterFile(const std::u16string& Path, TDiagnosticsSink& Sink) {
  if (!kiv::platform::FileExists(Path)) return;
  const kiv::TCharacterFile file(Path);
  const auto& keys = file.Keys();
  const auto& values = file.Values();
  std::set<std::u16string> seen;
  for (size_t i = 0; i < keys.size(); ++i) {
    const auto keyLine = static_cast<int32_t>(2 * i + 1);
    const std::u16string& key = keys[i];
    // A value where a key belongs, or a key where a value belongs: every
    // pair from here on is read shifted by one line.
    std::u16string trimmed = key;
    while (!trimmed.empty() && (trimmed.back() == u' ' || trimmed.back() == u'\t')) {
      trimmed.pop_back();
    }
    if ((LooksLikeValue(key) && !IsKnownKey(trimmed)) || IsKnownKey(values[i])) {
      const bool valueIsKey = IsKnownKey(values[i]);
      Sink.Report({Path, valueIsKey ? keyLine + 1 : keyLine, TSeverity::Error,
                   u"the key/value lines look shifted from here: " +
                       (valueIsKey ? u"the key " + Quoted(values[i]) + u" stands on a value line"
                                   : u"the value " + Quoted(key) + u" stands on a key line") +
                       u" (a line is missing or extra above; every pair after it is read "
                       u"wrong)"});
      return;
    }
    if (!seen.insert(key).second) {
      Sink.Report({Path, keyLine, TSeverity::Warning,
                   u"the key " + Quoted(key) + u" comes again; only its first value is read"});
      continue;
    }
    if (IsKnownKey(key)) continue;
    std::u16string nearest;
    size_t best = 3;
    for (const std::u16string& k : KnownKeys()) {
      const size_t d = EditDistance(key, k);
      if (d < best) best = d, nearest = k;
    }
    // A trailing blank is part of the key: say so plainly.
    if (trimmed != key && IsKnownKey(trimmed)) {
      Sink.Report({Path, keyLine, TSeverity::Warning,
                   u"the key " + Quoted(key) + u" ends in a blank, so it is not the key " +
                       Quoted(trimmed) + u" and the engine never reads it"});
    } else if (!nearest.empty()) {
      // Other keys are an author's own properties (characterfile.KEY); only
      // one close to a key the engine reads is taken for a misspelling.
      Sink.Report({Path, keyLine, TSeverity::Warning,
                   u"unknown key " + Quoted(key) + u": did you mean " + Quoted(nearest) +
                       u"? (the engine reads it only as the property characterfile." + key + u")"});
    }
  }
  if (file.ReadValue(u"name").empty() && !file.ReadValue(u"folder").empty()) {
    Sink.Report({Path, file.LineOf(u"name") == 0 ? 0 : file.LineOf(u"name") + 1, TSeverity::Warning,
                 u"\"name\" is empty: the character loads but never saves its variables file"});
  }
}

TReachability LintCharacter(kiv::TCharacter& Character, TDiagnosticsSink& Sink,
                            TQuestionMemo* Memo) {
  return TLinter(Character, Sink, Memo).Run();
}

void LintScriptOf(kiv::TCharacter& Character, const std::u16string& File,
                  const std::u16string& Script, TDiagnosticsSink& Sink) {
  TLinter(Character, Sink).RunOn(File, Script);
}

}  // namespace kiv::analysis
