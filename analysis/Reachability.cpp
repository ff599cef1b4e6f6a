// Which entries can answer, from the patterns; see Reachability.h.
#include "Reachability.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "Data/LiteralIndex.h"
#include "Inclusion.h"
#include "QuestionMemo.h"
#include "Session.h"
#include "Text.h"
#include "Utils/TextUtils.h"
#include "pattern/Literals.h"
#include "pattern/Pattern.h"
#include "platform/Path.h"

namespace kiv::analysis {
namespace {

using pattern::TParseTree;

// A refinement loop adds at least one shadowing entry a round; this many
// rounds without an answer count as undecided.
constexpr int kMaxRounds = 64;

std::optional<TParseTree> TryParse(const std::u16string& Pattern) {
  try {
    return pattern::ParsePattern(Pattern);
  } catch (const pattern::EbmREToken&) {
    return std::nullopt;
  }
}

// One pattern, parsed once and compiled for searching.
struct TPattern {
  std::u16string Text;
  TParseTree Tree;
  std::shared_ptr<const pattern::TProgram> Program;
  std::unique_ptr<TPatternUnion> Alone;

  bool Search(std::u16string_view s) const { return pattern::Search(*Program, s); }
};

std::unique_ptr<TPattern> MakePattern(const std::u16string& Text) {
  auto tree = TryParse(Text);
  if (!tree) return nullptr;
  auto p = std::make_unique<TPattern>();
  p->Text = Text;
  p->Tree = std::move(*tree);
  p->Program = pattern::Compile(Text);
  p->Alone = std::make_unique<TPatternUnion>(std::vector<const TParseTree*>{&p->Tree});
  return p;
}

// An entry of a pattern set: its group and its parsed patterns (null when
// a pattern does not parse: the entry never matches, and the loader has
// said so).
struct TEntry {
  int Set;
  uint32_t Index;
  uint32_t Group;
  std::unique_ptr<TPattern> Last;  // set A only
  std::unique_ptr<TPattern> Input;
  bool Usable() const { return Input != nullptr; }
};

TPatternUnion UnionOf(const std::vector<const TPattern*>& Patterns) {
  std::vector<const TParseTree*> trees;
  trees.reserve(Patterns.size());
  for (const TPattern* p : Patterns) trees.push_back(&p->Tree);
  return TPatternUnion(trees);
}

std::u16string Quote(const std::u16string& Text) { return u"\"" + Text + u"\""; }

// Every text: the empty pattern matches at every position.
const TPattern& EveryText() {
  static const auto p = MakePattern(u"");
  return *p;
}
// Every utterance without a line break or a marker's braces.
const TPattern& PlainUtterance() {
  static const auto p = MakePattern(u"^[^{}]+$");
  return *p;
}

// The analysis's questions to the automata, each answered once: from the
// memo when this analysis or the last one asked it already.
class TQuestions {
 public:
  explicit TQuestions(TQuestionMemo& Memo) : FMemo(Memo) {}

  // A shortest text that each of Must matches and none of MustNot does
  // (FindText).
  TTextResult Find(const std::vector<const TPattern*>& Must,
                   const std::vector<const TPattern*>& MustNot = {}, size_t MinLength = 1,
                   bool LineBreaks = true) {
    const std::u16string key = KeyOf(Must, MustNot, MinLength, LineBreaks);
    if (const TTextResult* known = FMemo.Find(key)) return *known;
    TTextQuery q;
    for (const TPattern* p : Must) q.Must.push_back(p->Alone.get());
    std::optional<TPatternUnion> shadows;
    if (MustNot.size() == 1) {
      q.MustNot = MustNot.front()->Alone.get();
    } else if (!MustNot.empty()) {
      q.MustNot = &shadows.emplace(UnionOf(MustNot));
    }
    q.MinLength = MinLength;
    q.LineBreaks = LineBreaks;
    const TTextResult answer = FindText(q);
    FMemo.Keep(key, answer);
    return answer;
  }

 private:
  // Everything the answer depends on; each text after its length, so that
  // no two questions spell alike.
  static std::u16string KeyOf(const std::vector<const TPattern*>& Must,
                              const std::vector<const TPattern*>& MustNot, size_t MinLength,
                              bool LineBreaks) {
    std::u16string key{static_cast<char16_t>(MinLength), LineBreaks ? u'1' : u'0',
                       static_cast<char16_t>(Must.size())};
    for (const auto* list : {&Must, &MustNot}) {
      for (const TPattern* p : *list) {
        key += static_cast<char16_t>(p->Text.size() & 0xFFFF);
        key += static_cast<char16_t>(p->Text.size() >> 16);
        key += p->Text;
      }
    }
    return key;
  }

  TQuestionMemo& FMemo;
};

// Whether a pattern matches every text of Universe (MinLength 1: every
// utterance; 0: every last answer, the empty one included).
TFound MatchesEvery(TQuestions& Questions, const TPattern& P, size_t MinLength) {
  // A required literal is missing from some text.
  if (!pattern::AnalyzeLiterals(P.Tree).Required.empty()) return TFound::Text;
  return Questions.Find({&EveryText()}, {&P}, MinLength).Found;
}

// The outcome of looking for an utterance an entry matches that no earlier
// entry takes.
struct TCover {
  TFound Found = TFound::None;  // Text: reachable; None: dead
  std::u16string Text;          // Text: the witness
  std::u16string Taken;         // None: an utterance it matches that Shadows take
  std::vector<uint32_t> Shadows;
  std::vector<std::u16string> Tried;  // utterances it matches, each taken by a shadow
};

// Refines the set of earlier entries that could cover Self: each text Self
// matches that the entries so far leave free is tried on all earlier
// entries (Matching), and the ones that take it join, until a text stays
// free or the union covers Self.
TCover FindUncovered(TQuestions& Questions, const TPattern& Self,
                     const std::function<std::vector<uint32_t>(const std::u16string&)>& Matching,
                     const std::function<const TPattern*(uint32_t)>& PatternOf) {
  const TTextResult shortest = Questions.Find({&Self});
  TCover cover;
  if (shortest.Found != TFound::Text) {
    cover.Found = shortest.Found;
    return cover;
  }
  std::u16string text = shortest.Text;
  for (int round = 0; round < kMaxRounds; ++round) {
    const std::vector<uint32_t> hits = Matching(text);
    if (hits.empty()) {
      cover.Found = TFound::Text;
      cover.Text = text;
      return cover;
    }
    if (cover.Shadows.empty()) cover.Taken = text;
    cover.Tried.push_back(text);
    for (uint32_t h : hits) {
      if (std::find(cover.Shadows.begin(), cover.Shadows.end(), h) == cover.Shadows.end()) {
        cover.Shadows.push_back(h);
      }
    }
    std::vector<const TPattern*> patterns;
    for (uint32_t s : cover.Shadows) patterns.push_back(PatternOf(s));
    const TTextResult free = Questions.Find({&Self}, patterns);
    if (free.Found != TFound::Text) {
      cover.Found = free.Found;
      return cover;
    }
    text = free.Text;
  }
  cover.Found = TFound::Undecided;
  return cover;
}

// The fewest shadows worth naming: one that covers Self alone if there is
// one, else those that stay needed when the others are there.
std::vector<uint32_t> Minimal(TQuestions& Questions, const TPattern& Self, const TCover& Found,
                              const std::function<const TPattern*(uint32_t)>& PatternOf) {
  std::vector<uint32_t> shadows = Found.Shadows;
  auto covers = [&](const std::vector<uint32_t>& ids) {
    // An utterance of Self that none of them takes settles it without the
    // automata.
    for (const std::u16string& text : Found.Tried) {
      if (std::none_of(ids.begin(), ids.end(),
                       [&](uint32_t s) { return PatternOf(s)->Search(text); })) {
        return false;
      }
    }
    std::vector<const TPattern*> patterns;
    for (uint32_t s : ids) patterns.push_back(PatternOf(s));
    return Questions.Find({&Self}, patterns).Found == TFound::None;
  };
  std::sort(shadows.begin(), shadows.end());
  if (shadows.size() == 1) return shadows;
  for (uint32_t s : shadows) {
    if (covers({s})) return {s};
  }
  for (size_t i = 0; i < shadows.size() && shadows.size() > 1;) {
    std::vector<uint32_t> rest = shadows;
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
    if (covers(rest)) {
      shadows = std::move(rest);
    } else {
      ++i;
    }
  }
  return shadows;
}

// The answer as a pattern of the texts it can stand for once each tag is
// taken as any text: its other characters literally, the whole line.
std::u16string AnswerShape(const std::u16string& Answer) {
  std::u16string shape = u"^";
  int depth = 0;
  for (char16_t c : Answer) {
    if (c == u'{') {
      if (depth++ == 0) shape += u".*";
      continue;
    }
    if (c == u'}' && depth > 0) {
      --depth;
      continue;
    }
    if (depth > 0) continue;
    if (std::u16string_view(u".[]()|*+?^$\\").find(c) != std::u16string_view::npos) shape += u'\\';
    shape += c;
  }
  return shape + u"$";
}

class TAnalyser {
 public:
  TAnalyser(const kiv::TCharacter& Character, TQuestionMemo& Memo)
      : FCharacter(Character), FQuestions(Memo) {}

  TReachability Run() {
    FClosedBy = ClosingEntries();
    for (int s = kiv::dsDataA1; s <= kiv::dsDataB2; ++s) {
      if (FClosedBy[static_cast<size_t>(s)]) continue;
      Load(s);
      AnalyseSet(s);
    }
    FollowUps(FClosedBy);
    return std::move(FResult);
  }

 private:
  const kiv::TTessalData& Set(int S) const {
    return *FCharacter.DataSets()[static_cast<size_t>(S)];
  }
  bool IsA(int S) const { return S == kiv::dsDataA1 || S == kiv::dsDataA2; }

  void Report(TEntryRef E, TSeverity Severity, const std::u16string& Message) {
    const auto source = Set(E.Set).Sources().SourceOf(E.Entry);
    FResult.Findings.push_back({source.File != nullptr ? *source.File : FCharacter.FileName(),
                                static_cast<int32_t>(source.Line), Severity, Message});
  }

  // For every set, the first always-matching entry of a reusable set asked
  // before it, and the warnings for the sets that closes.
  std::array<std::optional<TEntryRef>, 8> ClosingEntries() {
    std::array<std::optional<TEntryRef>, 8> closed;
    std::optional<TEntryRef> always;
    for (int s = 0; s < 8; ++s) {
      const kiv::TTessalData& set = Set(s);
      const uint32_t count = EntryCount(s);
      if (always && count > 0) {
        closed[static_cast<size_t>(s)] = always;
        Report({s, 0}, TSeverity::Warning,
               std::u16string(DataSetName(s)) + u" never answers while " +
                   DataSetName(always->Set) + u" is selected: its entry at " +
                   WhereIs(FCharacter, *always) + u" matches every utterance and is asked first");
        continue;
      }
      if (set.Once() || always) continue;
      for (uint32_t i = 0; i < count && !always; ++i) {
        if (!IsMarker(s, i) && AlwaysMatches(s, i)) always = TEntryRef{s, i};
      }
      // The pattern sets find these among their dead entries, with an
      // utterance; here those of the other kinds.
      if (always && (s <= kiv::dsData02 || s >= kiv::dsDataC1)) LaterGroupsDead(*always, count);
    }
    return closed;
  }

  void LaterGroupsDead(TEntryRef Always, uint32_t Count) {
    uint32_t i = Always.Entry + 1;
    while (i < Count && !IsMarker(Always.Set, i)) ++i;
    for (; i < Count; ++i) {
      if (IsMarker(Always.Set, i)) continue;
      Report({Always.Set, i}, TSeverity::Warning,
             u"this entry never answers: " + WhereIs(FCharacter, Always) +
                 u" in an earlier priority group of " + DataSetName(Always.Set) +
                 u" (which reuses its entries) answers every time it is asked");
    }
  }

  uint32_t EntryCount(int S) const {
    const auto which = static_cast<kiv::TDataSet>(S);
    switch (S) {
      case kiv::dsData01:
      case kiv::dsData02:
        return static_cast<uint32_t>(FCharacter.Data0(which).Data().size());
      case kiv::dsDataA1:
      case kiv::dsDataA2:
        return static_cast<uint32_t>(FCharacter.DataA(which).Data().size());
      case kiv::dsDataB1:
      case kiv::dsDataB2:
        return static_cast<uint32_t>(FCharacter.DataB(which).Data().size());
      default:
        return static_cast<uint32_t>(FCharacter.DataC(which).Data().size());
    }
  }

  bool IsMarker(int S, uint32_t I) const {
    const auto which = static_cast<kiv::TDataSet>(S);
    switch (S) {
      case kiv::dsData01:
      case kiv::dsData02:
        return FCharacter.Data0(which).Data()[I].Condition == kiv::kPrior;
      case kiv::dsDataA1:
      case kiv::dsDataA2:
        return FCharacter.DataA(which).Data()[I].LastPattern == kiv::kPrior;
      case kiv::dsDataB1:
      case kiv::dsDataB2:
        return FCharacter.DataB(which).Data()[I].InputPattern == kiv::kPrior;
      default:
        return FCharacter.DataC(which).Data()[I].Answer == kiv::kPrior;
    }
  }

  bool AlwaysMatches(int S, uint32_t I) {
    const auto which = static_cast<kiv::TDataSet>(S);
    auto every = [this](const std::u16string& text, size_t minLength) {
      const auto p = MakePattern(text);
      return p != nullptr && MatchesEvery(FQuestions, *p, minLength) == TFound::None;
    };
    switch (S) {
      case kiv::dsData01:
      case kiv::dsData02:
        return FCharacter.Data0(which).Data()[I].Condition == u"TRUE";
      case kiv::dsDataA1:
      case kiv::dsDataA2: {
        const auto& d = FCharacter.DataA(which).Data()[I];
        return every(d.LastPattern, 0) && every(d.InputPattern, 1);
      }
      case kiv::dsDataB1:
      case kiv::dsDataB2:
        return every(FCharacter.DataB(which).Data()[I].InputPattern, 1);
      default:
        return true;
    }
  }

  // The entries of a pattern set, parsed, with an index of their utterance
  // patterns by required literals.
  void Load(int S) {
    FEntries.clear();
    FIndex.Clear();
    if (S == kiv::dsDataB2) AddFollowUpsOnEveryAnswer();
    const auto which = static_cast<kiv::TDataSet>(S);
    // Group 0 holds what an earlier set always takes first.
    uint32_t group = 1;
    const uint32_t count = EntryCount(S);
    for (uint32_t i = 0; i < count; ++i) {
      if (IsMarker(S, i)) {
        ++group;
        continue;
      }
      TEntry e{S, i, group, nullptr, nullptr};
      if (IsA(S)) {
        const auto& d = FCharacter.DataA(which).Data()[i];
        e.Last = MakePattern(d.LastPattern);
        if (e.Last) e.Input = MakePattern(d.InputPattern);
      } else {
        e.Input = MakePattern(FCharacter.DataB(which).Data()[i].InputPattern);
      }
      if (e.Usable()) FIndex.Add(static_cast<uint32_t>(FEntries.size()), e.Input->Text);
      FEntries.push_back(std::move(e));
    }
    FIndex.Build();
  }

  // The follow-ups of the reusable A set whose last-answer patterns match
  // every last answer: set A is asked before set B, so whatever they take,
  // set B never sees.
  void AddFollowUpsOnEveryAnswer() {
    if (FClosedBy[kiv::dsDataA2]) return;
    const auto& data = FCharacter.DataA(kiv::dsDataA2).Data();
    for (uint32_t i = 0; i < data.size(); ++i) {
      if (IsMarker(kiv::dsDataA2, i)) continue;
      TEntry e{kiv::dsDataA2, i, 0, MakePattern(data[i].LastPattern), nullptr};
      if (!e.Last || MatchesEvery(FQuestions, *e.Last, 0) != TFound::None) continue;
      e.Input = MakePattern(data[i].InputPattern);
      if (!e.Usable()) continue;
      FIndex.Add(static_cast<uint32_t>(FEntries.size()), e.Input->Text);
      FEntries.push_back(std::move(e));
    }
  }

  // The earlier entries (positions in FEntries below End, passing Keep)
  // whose utterance patterns match Text.
  std::vector<uint32_t> Matching(const std::u16string& Text, uint32_t End,
                                 const std::function<bool(const TEntry&)>& Keep) const {
    std::vector<uint32_t> ids;
    FIndex.Candidates(Text, ids);
    std::vector<uint32_t> hits;
    for (uint32_t id : ids) {
      if (id >= End) break;
      const TEntry& f = FEntries[id];
      if (f.Usable() && Keep(f) && f.Input->Search(Text)) hits.push_back(id);
    }
    return hits;
  }

  void AnalyseSet(int S) {
    const bool reusable = !Set(S).Once();
    uint32_t groupBegin = 0;
    for (uint32_t at = 0; at < FEntries.size(); ++at) {
      const TEntry& e = FEntries[at];
      if (at > 0 && FEntries[at - 1].Group != e.Group) groupBegin = at;
      if (!e.Usable() || e.Set != S) continue;
      const TEntryRef ref{S, e.Index};
      std::optional<std::u16string> last;
      std::function<bool(const TEntry&)> keep = [](const TEntry&) { return true; };
      if (IsA(S)) {
        last = LastAnswerFor(*e.Last);
        if (!last) {
          // No last answer the pattern matches: the follow-up checks say why.
          continue;
        }
        const std::u16string l = *last;
        keep = [l](const TEntry& f) { return f.Last->Search(l); };
      }
      auto patternOf = [this](uint32_t id) { return FEntries[id].Input.get(); };
      const TCover found = FindUncovered(
          FQuestions, *e.Input,
          [&](const std::u16string& t) { return Matching(t, groupBegin, keep); }, patternOf);
      if (found.Found == TFound::Text) {
        FResult.Witnesses.push_back({ref, found.Text, last});
        continue;
      }
      if (found.Found == TFound::Undecided) {
        Undecided(ref);
        continue;
      }
      if (found.Shadows.empty()) {
        Report(ref, TSeverity::Warning,
               u"this entry never answers: its utterance pattern " + Quote(e.Input->Text) +
                   u" matches no utterance (an utterance is never empty and arrives "
                   u"normalised: upper-case ASCII letters, ASCII digits)");
        continue;
      }
      if (!reusable) continue;  // earlier entries get used up
      if (IsA(S)) {
        DeadFollowUp(ref, e, groupBegin);
      } else {
        Dead(ref, *e.Input, found);
      }
    }
  }

  void Undecided(TEntryRef E) {
    Report(E, TSeverity::Info,
           u"undecided whether this entry can answer: the automaton of the question grows past " +
               Decimal(static_cast<long long>(kStateBound)) + u" states");
  }

  void Dead(TEntryRef E, const TPattern& Self, const TCover& Found) {
    auto patternOf = [this](uint32_t id) { return FEntries[id].Input.get(); };
    const std::vector<uint32_t> shadows = Minimal(FQuestions, Self, Found, patternOf);
    std::u16string names;
    bool ownSet = true;
    for (uint32_t s : shadows) {
      const TEntry& f = FEntries[s];
      if (!names.empty()) names += u", ";
      names += WhereIs(FCharacter, {f.Set, f.Index});
      if (f.Set != E.Set) {
        names += u" (" + std::u16string(DataSetName(f.Set)) +
                 u", asked first, whose last-answer pattern matches every last answer)";
        ownSet = false;
      }
    }
    Report(E, TSeverity::Warning,
           u"this entry never answers: every utterance it matches is taken by " + names +
               (ownSet ? u" in an earlier priority group of " + std::u16string(DataSetName(E.Set)) +
                             u" (which reuses its entries)"
                       : u"") +
               u", such as " + Quote(Found.Taken));
  }

  // Set A: the earlier entries whose last-answer patterns match every last
  // answer this one's does, and whether their utterance patterns cover it.
  void DeadFollowUp(TEntryRef E, const TEntry& Self, uint32_t GroupBegin) {
    std::vector<uint32_t> wider;
    for (uint32_t f = 0; f < GroupBegin; ++f) {
      const TEntry& other = FEntries[f];
      if (!other.Usable()) continue;
      if (FQuestions.Find({Self.Last.get()}, {other.Last.get()}, 0).Found == TFound::None) {
        wider.push_back(f);
      }
    }
    auto patternOf = [this](uint32_t id) { return FEntries[id].Input.get(); };
    const TCover found = FindUncovered(
        FQuestions, *Self.Input,
        [&](const std::u16string& t) {
          std::vector<uint32_t> hits;
          for (uint32_t f : wider) {
            if (FEntries[f].Input->Search(t)) hits.push_back(f);
          }
          return hits;
        },
        patternOf);
    if (found.Found == TFound::None && !found.Shadows.empty()) Dead(E, *Self.Input, found);
  }

  // A last answer a follow-up's pattern matches: an answer of the
  // character as stored (normalised, tags as written), else the empty one.
  // Follow-ups on one question share their last-answer pattern: each is
  // looked for once.
  std::optional<std::u16string> LastAnswerFor(const TPattern& Last) {
    const auto known = FLastAnswers.find(Last.Text);
    if (known != FLastAnswers.end()) return known->second;
    std::optional<std::u16string> found;
    for (const std::u16string& a : Answers()) {
      if (Last.Search(a)) {
        found = a;
        break;
      }
    }
    if (!found && Last.Search(u"")) found = std::u16string();
    FLastAnswers.emplace(Last.Text, found);
    return found;
  }

  // Every answer of every set, normalised, each once.
  const std::vector<std::u16string>& Answers() {
    if (FAnswersRead) return FAnswers;
    FAnswersRead = true;
    std::set<std::u16string> seen;
    auto add = [&](const std::u16string& a) {
      const std::u16string n = kiv::NormalizeText(a);
      if (!n.empty() && seen.insert(n).second) FAnswers.push_back(n);
    };
    // The B sets first: their answers need no lead of their own, so a
    // follow-up's witness is best set up by them.
    for (int s : {4, 5, 2, 3, 6, 7, 0, 1}) {
      const auto which = static_cast<kiv::TDataSet>(s);
      const uint32_t count = EntryCount(s);
      for (uint32_t i = 0; i < count; ++i) {
        if (IsMarker(s, i)) continue;
        if (s <= kiv::dsData02) add(FCharacter.Data0(which).Data()[i].Answer);
        if (IsA(s)) add(FCharacter.DataA(which).Data()[i].Answer);
        if (s == kiv::dsDataB1 || s == kiv::dsDataB2) add(FCharacter.DataB(which).Data()[i].Answer);
        if (s >= kiv::dsDataC1) add(FCharacter.DataC(which).Data()[i].Answer);
      }
    }
    return FAnswers;
  }

  // The two checks of set A on what the character can say.
  void FollowUps(const std::array<std::optional<TEntryRef>, 8>& ClosedBy) {
    std::unique_ptr<TPatternUnion> shapes;
    std::vector<std::unique_ptr<TPattern>> shapePatterns;
    for (int s : {kiv::dsDataA1, kiv::dsDataA2}) {
      if (ClosedBy[static_cast<size_t>(s)]) continue;
      const auto& data = FCharacter.DataA(static_cast<kiv::TDataSet>(s)).Data();
      for (uint32_t i = 0; i < data.size(); ++i) {
        if (IsMarker(s, i)) continue;
        const auto last = MakePattern(data[i].LastPattern);
        if (!last) continue;
        if (!CanFire(*last, shapes, shapePatterns, {s, i})) continue;
        if (!Set(s).Once()) SelfCapture({s, i}, *last, data[i]);
      }
    }
  }

  bool CanFire(const TPattern& Last, std::unique_ptr<TPatternUnion>& Shapes,
               std::vector<std::unique_ptr<TPattern>>& ShapePatterns, TEntryRef E) {
    if (LastAnswerFor(Last)) return true;
    if (!Shapes) {
      std::vector<const TPattern*> ps;
      for (const std::u16string& a : Answers()) {
        if (a.find(u'{') == std::u16string::npos) continue;
        auto p = MakePattern(AnswerShape(a));
        if (!p) continue;
        ps.push_back(p.get());
        ShapePatterns.push_back(std::move(p));
      }
      Shapes = std::make_unique<TPatternUnion>(UnionOf(ps));
    }
    if (!Shapes->Empty()) {
      // Asked directly: the question names every answer of the character,
      // too long a key to keep.
      TTextQuery q;
      q.Must = {Last.Alone.get(), Shapes.get()};
      q.MinLength = 0;
      q.LineBreaks = false;
      const TFound found = FindText(q).Found;
      if (found == TFound::Text) return true;
      if (found == TFound::Undecided) {
        Undecided(E);
        return false;
      }
    }
    Report(E, TSeverity::Warning,
           u"this follow-up never answers: its last-answer pattern " + Quote(Last.Text) +
               u" matches no answer the character can give (each tag taken as any text), nor "
               u"the empty last answer");
    return false;
  }

  void SelfCapture(TEntryRef E, const TPattern& Last, const kiv::TDatumA& D) {
    const std::u16string own = kiv::NormalizeText(D.Answer);
    if (!Last.Search(own)) return;
    const auto input = MakePattern(D.InputPattern);
    if (!input) return;
    if (FQuestions.Find({&PlainUtterance()}, {input.get()}, 1, false).Found != TFound::None) return;
    Report(E, TSeverity::Warning,
           u"this follow-up captures every later turn: its own answer matches its last-answer "
           u"pattern " +
               Quote(Last.Text) + u", and its utterance pattern " + Quote(D.InputPattern) +
               u" takes every plain utterance");
  }

  const kiv::TCharacter& FCharacter;
  TQuestions FQuestions;
  TReachability FResult;
  std::array<std::optional<TEntryRef>, 8> FClosedBy;
  std::vector<TEntry> FEntries;
  kiv::TLiteralIndex FIndex;
  std::vector<std::u16string> FAnswers;
  bool FAnswersRead = false;
  std::map<std::u16string, std::optional<std::u16string>> FLastAnswers;
};

}  // namespace

std::u16string WhereIs(const kiv::TCharacter& Character, TEntryRef Entry) {
  const auto source =
      Character.DataSets()[static_cast<size_t>(Entry.Set)]->Sources().SourceOf(Entry.Entry);
  if (source.File == nullptr) return u"?";
  return FromUtf8(kiv::platform::ToNativePath(*source.File)) + u":" + Decimal(source.Line);
}

TReachability AnalyseReachability(const kiv::TCharacter& Character, TQuestionMemo* Memo) {
  TQuestionMemo own;
  TQuestionMemo& memo = Memo != nullptr ? *Memo : own;
  TReachability result = TAnalyser(Character, memo).Run();
  memo.Sweep();
  return result;
}

}  // namespace kiv::analysis
