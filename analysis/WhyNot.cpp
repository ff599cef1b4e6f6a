// Why an entry did or did not answer; see WhyNot.h.
#include "WhyNot.h"

#include <algorithm>
#include <array>
#include <optional>

#include "Data/DataFile.h"
#include "Text.h"
#include "Utils/TextUtils.h"
#include "pattern/Pattern.h"
#include "platform/Path.h"

namespace kiv::analysis {

namespace {

std::u16string Quoted(std::u16string_view Text) { return u"\"" + std::u16string(Text) + u"\""; }

bool IsControl(int Set) { return Set == kiv::dsData01 || Set == kiv::dsData02; }
bool IsA(int Set) { return Set == kiv::dsDataA1 || Set == kiv::dsDataA2; }
bool IsB(int Set) { return Set == kiv::dsDataB1 || Set == kiv::dsDataB2; }

// What is read of one entry, whatever its kind.
struct TFacts {
  // A marker separates groups, so it belongs to none and has no fate of its own in a turn.
  bool Marker = false;
  // Read after the turn, so it may already be set for the entry that has just answered;
  // CandidatesOf and FateInSet allow for that.
  bool Used = false;
  std::u16string LastPattern;  // kind A
  std::u16string Pattern;      // kinds A and B: the utterance pattern
  std::u16string Condition;    // control
};

// Brings the four record types to one shape so that the rest of the file need not care about the
// kind. The marker text sits in a different field for each kind: the condition, the last-answer
// pattern, the utterance pattern or, for the C sets, the answer. R.Entry must be below EntryCount,
// as it is used as an index unchecked.
TFacts FactsOf(const kiv::TCharacter& C, TEntryRef R) {
  const auto which = static_cast<kiv::TDataSet>(R.Set);
  TFacts f;
  if (IsControl(R.Set)) {
    const auto& d = C.Data0(which).Data()[R.Entry];
    // The values follow the order of the fields in TFacts: marker, used, last-answer pattern,
    // utterance pattern, condition. Reordering the struct means changing all four of these lists.
    f = {d.Condition == kiv::kPrior, d.Used, {}, {}, d.Condition};
  } else if (IsA(R.Set)) {
    const auto& d = C.DataA(which).Data()[R.Entry];
    f = {d.LastPattern == kiv::kPrior, d.Used, d.LastPattern, d.InputPattern, {}};
  } else if (IsB(R.Set)) {
    const auto& d = C.DataB(which).Data()[R.Entry];
    f = {d.InputPattern == kiv::kPrior, d.Used, {}, d.InputPattern, {}};
  } else {
    const auto& d = C.DataC(which).Data()[R.Entry];
    f = {d.Answer == kiv::kPrior, d.Used, {}, {}, {}};
  }
  return f;
}

// Groups count from 0 here and from 1 in messages. With a marker at entry 2, entries 0 and 1 are
// in group 0 and entry 3 is in group 1, shown as "group 2". This walks the set from its start, so
// EveryFate keeps a running count instead of calling it per entry.
uint32_t GroupOf(const kiv::TCharacter& C, TEntryRef R) {
  uint32_t group = 0;
  for (uint32_t i = 0; i < R.Entry; ++i) group += FactsOf(C, {R.Set, i}).Marker ? 1 : 0;
  return group;
}

// Where a search of Pattern in Text failed: how far the pattern's automaton
// followed Text, else the literal every match needs that Text lacks.
std::u16string WhereItFailed(const std::u16string& Pattern, const std::u16string& Text) {
  const kiv::pattern::TFollowed f = kiv::pattern::Follow(Pattern, Text);
  if (f.Length > 0) {
    const std::u16string followed = u"it follows " + Quoted(Text.substr(f.Start, f.Length)) +
                                    u" of " + Quoted(Text) + u" (from character " +
                                    Decimal(static_cast<long long>(f.Start + 1)) + u")";
    // The anchor comes first: when it is what stopped the automaton, blaming the end of the text
    // or the next character would mislead.
    if (f.Anchor) return followed + u", but a \"^\" or \"$\" does not hold";
    if (f.Start + f.Length == Text.size()) return followed + u" to the end, and wants more";
    // The test above has dealt with a stretch that reaches the end, so there is a character left
    // to quote here.
    return followed + u" but not the " + Quoted(Text.substr(f.Start + f.Length, 1)) + u" after it";
  }
  const std::vector<std::u16string> needed = kiv::pattern::AnalyzePattern(Pattern);
  // The literals are alternatives, which is why the message joins them with "or". Finding one of
  // them in Text means that a missing literal does not explain the failure.
  const bool found = std::any_of(needed.begin(), needed.end(), [&](const std::u16string& s) {
    return Text.find(s) != std::u16string::npos;
  });
  if (!needed.empty() && !found) {
    constexpr size_t kShown = 3;
    std::u16string list;
    for (size_t i = 0; i < needed.size() && i < kShown; ++i) {
      list += (i == 0 ? u"" : u" or ") + Quoted(needed[i]);
    }
    // With five literals the list shows three and then "2 other(s)".
    if (needed.size() > kShown) {
      list += u" or " + Decimal(static_cast<long long>(needed.size() - kShown)) + u" other(s)";
    }
    return u"it needs " + list + u", which " + Quoted(Text) + u" does not contain";
  }
  // Reached when nothing was followed and the literals explain nothing: there are none, or one of
  // them does occur in Text.
  return f.Anchor ? u"a \"^\" or \"$\" of it holds nowhere in " + Quoted(Text)
                  : u"it follows no character of " + Quoted(Text);
}

// What the entry's own rule said about the turn.
struct TRule {
  bool Matched = false;
  std::u16string Why;  // when it did not match
};

// Nothing when Pattern matches Text; else why not.
std::optional<std::u16string> PatternFailure(const std::u16string& What,
                                             const std::u16string& Where,
                                             const std::u16string& Pattern,
                                             const std::u16string& Text) {
  std::shared_ptr<const kiv::pattern::TProgram> program;
  try {
    program = kiv::pattern::Compile(Pattern);
  } catch (const kiv::pattern::EbmREToken& e) {
    // A pattern that does not parse is reported as the reason and not passed on as an exception,
    // so one bad entry does not end a listing of them all.
    return What + u" does not parse (" + FromUtf8(e.what()) + u"), so it never matches";
  }
  // The search alone decides whether the pattern matches; WhereItFailed merely explains a failure
  // already established. An empty result means success, so callers treat a value as the failure.
  if (kiv::pattern::Search(*program, Text)) return std::nullopt;
  return What + u" failed" + Where + u": " + WhereItFailed(Pattern, Text);
}

// Decides whether the entry's own rule held, leaving aside groups, earlier use and the draw.
// Patterns are run again on the texts kept in the trace, while a condition is looked up among the
// recorded trials. A C entry has no rule and counts as matched.
TRule RuleOf(const kiv::TThinkTrace& T, TEntryRef R, const TFacts& F) {
  if (IsControl(R.Set)) {
    for (const kiv::TConditionTrial& trial : T.Conditions[static_cast<size_t>(R.Set)]) {
      if (trial.Entry != R.Entry) continue;
      if (kiv::NormalizeText(trial.Expanded) == u"TRUE") return {true, {}};
      return {false, u"its condition expanded to " + Quoted(trial.Expanded) +
                         u" and read false (only \"True\", in any case or width, reads true)"};
    }
    // No trial was recorded for this entry, so there is no expanded text to judge.
    return {false, u"its condition was not evaluated"};
  }
  // An A entry needs both patterns to match. The last-answer pattern is tried first, and if it
  // fails the utterance pattern is not mentioned.
  if (IsA(R.Set)) {
    if (auto why = PatternFailure(u"its last-answer pattern", u" on the last answer", F.LastPattern,
                                  T.LastAnswer)) {
      return {false, *why};
    }
  }
  if (IsA(R.Set) || IsB(R.Set)) {
    const std::u16string what = IsA(R.Set) ? u"its utterance pattern" : u"its pattern";
    // The utterance pattern is run on the normalised input and not on the text as typed, so the
    // quoted text in a message can differ from what the user wrote.
    if (auto why = PatternFailure(what, u"", F.Pattern, T.Normalized)) return {false, *why};
  }
  return {true, {}};
}

// The candidates of the group Set chose from: its entries that were not
// used before the turn and matched.
std::vector<std::u16string> CandidatesOf(const kiv::TCharacter& C, const kiv::TThinkTrace& T,
                                         int Set) {
  const kiv::TChoice& choice = T.Choices[static_cast<size_t>(Set)];
  std::vector<std::u16string> places;
  uint32_t group = 0;
  const size_t count = EntryCount(C, Set);
  // Stops once the count passes the chosen group, since later groups cannot add to the list. For
  // choice.Group 1 the walk ends just after the second marker.
  for (uint32_t i = 0; i < count && group <= choice.Group; ++i) {
    const TFacts f = FactsOf(C, {Set, i});
    if (f.Marker) {
      ++group;
      continue;
    }
    if (group != choice.Group) continue;
    const bool chosen = static_cast<int32_t>(i) == choice.Entry;
    // The chosen entry may carry the used mark because of this very turn. Without the exception
    // the winner would be missing from its own list of candidates.
    if ((!f.Used || chosen) && RuleOf(T, {Set, i}, f).Matched) {
      places.push_back(EntryPlace(C, {Set, i}));
    }
  }
  return places;
}

// Seven places give the first five and then " and 2 more".
std::u16string Listed(const std::vector<std::u16string>& Places) {
  constexpr size_t kShown = 5;
  std::u16string text;
  for (size_t i = 0; i < Places.size() && i < kShown; ++i) text += (i ? u", " : u"") + Places[i];
  if (Places.size() > kShown) {
    text += u" and " + Decimal(static_cast<long long>(Places.size() - kShown)) + u" more";
  }
  return text;
}

// Why Set was selected but not asked.
std::u16string NotAsked(const kiv::TCharacter& C, const kiv::TThinkTrace& T, int Set) {
  const int other = Set == kiv::dsDataC1 ? kiv::dsDataC2 : kiv::dsDataC1;
  const bool isC = Set >= kiv::dsDataC1;
  // For a C set this applies only if the answer came from a set before the C sets. If a C set
  // answered, the draw between the two is the reason, and that is told below.
  if (T.DataSet >= 0 && (!isC || T.DataSet < kiv::dsDataC1)) {
    return u"an earlier set answered: " + std::u16string(DataSetName(T.DataSet)) + u", from " +
           EntryPlace(C, {T.DataSet, static_cast<uint32_t>(T.Choice.Entry)});
  }
  // Asked holds one bit per set, numbered as the sets are. The shift binds tighter than the "&",
  // so this reads the bit of the other C set.
  if (isC && (T.Asked >> other & 1) != 0) {
    return u"the draw between the C sets (by the entries each has left) gave the turn to " +
           std::u16string(DataSetName(other));
  }
  if (isC) return u"neither C set had an entry left";
  return u"an earlier set answered";
}

// The candidates of each set's winning group, listed once for all the
// entries of the set that it shadowed.
using TCandidateLists = std::array<std::optional<std::u16string>, 8>;

// The fate of a selected, asked, non-marker entry in group Group.
std::vector<std::u16string> FateInSet(const kiv::TCharacter& C, const TTurnResult& Turn,
                                      TEntryRef R, const TFacts& F, uint32_t Group,
                                      TCandidateLists& Lists) {
  // The trace must be present: WhyNot and EveryFate return early through NoTrace when it is not.
  const kiv::TThinkTrace& t = *Turn.Trace;
  const kiv::TChoice& choice = t.Choices[static_cast<size_t>(R.Set)];
  const std::u16string set(DataSetName(R.Set));
  // Must come before the test of Used. An entry that this turn used up would otherwise be reported
  // as having answered on an earlier one.
  if (choice.Entry == static_cast<int32_t>(R.Entry)) {
    std::u16string line = u"it answered: " + set + u" chose it among " +
                          Decimal(choice.Candidates) + u" candidate(s) of group " +
                          Decimal(choice.Group + 1);
    // A set can choose an entry without giving the turn's answer, so being chosen here and being
    // the source of the answer are compared separately.
    if (t.DataSet != R.Set) line += u", but its answer is empty, so a later set answered";
    return {line};
  }
  if (F.Used) {
    return {u"it was used up: " + set +
            u" is once-only and this entry answered on an earlier turn"};
  }
  // Worked out even for an entry that an earlier group shadowed, so that the author learns whether
  // it would have matched at all.
  const TRule rule = RuleOf(t, R, F);
  // The first group with candidates wins. If group 0 made the choice, an entry in group 2 was out
  // of the running whatever its pattern says, and the message names "group 1".
  if (choice.Entry >= 0 && choice.Group < Group) {
    std::optional<std::u16string>& listed = Lists[static_cast<size_t>(R.Set)];
    // Building the list runs the patterns of the winning group again. It is the same for all
    // shadowed entries of the set, so it is built for the first of them and reused.
    if (!listed) listed = Listed(CandidatesOf(C, t, R.Set));
    std::vector<std::u16string> lines{u"an earlier group had candidates: group " +
                                      Decimal(choice.Group + 1) + u" of " + set + u" (" + *listed +
                                      u")"};
    // Conditions are tried in order up to the winning group, so a later one has no expanded text,
    // and saying that it failed would be wrong.
    if (IsControl(R.Set)) {
      lines.push_back(u"its condition was not evaluated: the walk stops at that group");
    } else if (rule.Matched) {
      lines.push_back(u"it matched: it would have been a candidate");
    } else {
      lines.push_back(u"besides, " + rule.Why);
    }
    return lines;
  }
  // From here on no earlier group is to blame, so a failed rule is the whole explanation.
  if (!rule.Matched) return {rule.Why};
  // The entry matched and stood in the winning group, yet another was chosen, which leaves the
  // draw as the reason.
  if (choice.Entry >= 0 && choice.Group == Group) {
    return {u"it was a candidate, but the draw chose " +
            EntryPlace(C, {R.Set, static_cast<uint32_t>(choice.Entry)}) + u" among " +
            Decimal(choice.Candidates) + u" candidate(s)"};
  }
  return {u"it matched, yet " + set + u" chose nothing"};
}

// The fate, without the line that names the entry.
std::vector<std::u16string> Fate(const kiv::TCharacter& C, const TTurnResult& Turn, TEntryRef R,
                                 const TFacts& F, uint32_t Group, TCandidateLists& Lists) {
  const std::u16string set(DataSetName(R.Set));
  // The tests follow the order in which an entry can drop out: marker, set not selected, set not
  // asked, and last what happened inside the set. The first that applies is the answer, since the
  // later ones would have no meaning.
  if (F.Marker) return {u"it is a {PRIOR} marker: it ends a group and is never a candidate"};
  // Bit n of the flags selects set n: flags 5 (binary 101) select sets 0 and 2 but not set 1.
  if ((Turn.Flags >> R.Set & 1) == 0) {
    return {u"its set " + set + u" was not selected by the flags (" +
            FromUtf8(FlagsText(Turn.Flags)) + u")"};
  }
  if ((Turn.Trace->Asked >> R.Set & 1) == 0) {
    return {u"its set " + set + u" was not asked: " + NotAsked(C, *Turn.Trace, R.Set)};
  }
  return FateInSet(C, Turn, R, F, Group, Lists);
}

std::u16string Describe(const kiv::TCharacter& C, TEntryRef R, const TFacts& F, uint32_t Group) {
  std::u16string what = EntryPlace(C, R) + u": " + DataSetName(R.Set);
  // Returns before the group is added, because a marker stands between two groups.
  if (F.Marker) return what + u", \"{PRIOR}\" marker";
  what += u", group " + Decimal(Group + 1);
  if (IsControl(R.Set)) what += u", condition " + Quoted(F.Condition);
  if (IsA(R.Set)) {
    what += u", last-answer pattern " + Quoted(F.LastPattern) + u", utterance pattern " +
            Quoted(F.Pattern);
  }
  if (IsB(R.Set)) what += u", pattern " + Quoted(F.Pattern);
  return what;
}

// Why nothing can be told about Turn, or nothing.
std::optional<std::u16string> NoTrace(const TTurnResult& Turn) {
  // The callers may use Turn.Trace only after this has returned nothing. A turn that failed is
  // told apart from one that left no trace.
  if (Turn.Trace) return std::nullopt;
  return Turn.Failed ? u"Think failed with an error on that turn: no entry answered"
                     : u"no trace of that turn";
}

// Compares spellings first and asks the file system last, so that two different paths to one file
// still agree.
bool SameSource(const std::u16string& Source, const std::u16string& File) {
  if (kiv::platform::ToNativePath(Source) == kiv::platform::ToNativePath(File)) return true;
  const std::string source = kiv::platform::ToNativePath(Source);
  // The separator in front makes the match start at a whole name: "b.txt" fits "data/b.txt" but
  // not "datab.txt".
  const std::string tail = "/" + kiv::platform::ToNativePath(File);
  if (source.ends_with(tail)) return true;
  return kiv::platform::SameFile(Source, File);
}

}  // namespace

size_t EntryCount(const kiv::TCharacter& Character, int DataSet) {
  const auto which = static_cast<kiv::TDataSet>(DataSet);
  if (IsControl(DataSet)) return Character.Data0(which).Data().size();
  if (IsA(DataSet)) return Character.DataA(which).Data().size();
  if (IsB(DataSet)) return Character.DataB(which).Data().size();
  // Whatever is not control, A or B is taken as a C set, so DataSet must be a valid set number.
  return Character.DataC(which).Data().size();
}

bool IsMarkerEntry(const kiv::TCharacter& Character, TEntryRef Entry) {
  return FactsOf(Character, Entry).Marker;
}

std::u16string EntryPlace(const kiv::TCharacter& Character, TEntryRef Entry) {
  const auto& sources = Character.DataSet(static_cast<kiv::TDataSet>(Entry.Set)).Sources();
  const auto source = sources.SourceOf(Entry.Entry);
  // An entry with no recorded file is named by its position in the set, counted from 1: index 0
  // becomes "entry 1".
  if (source.File == nullptr) {
    return std::u16string(DataSetName(Entry.Set)) + u" entry " + Decimal(Entry.Entry + 1);
  }
  return FromUtf8(kiv::platform::ToNativePath(*source.File)) + u":" + Decimal(source.Line);
}

std::vector<TEntryRef> FindEntries(const kiv::TCharacter& Character, const std::u16string& File,
                                   uint32_t Line) {
  std::vector<TEntryRef> found;
  // Goes on after a match, as one line can have given an entry to several sets. The result is in
  // set order and then entry order, and is empty when nothing was read from that line.
  for (int set = kiv::dsData01; set <= kiv::dsDataC2; ++set) {
    const auto& sources = Character.DataSet(static_cast<kiv::TDataSet>(set)).Sources();
    const size_t count = EntryCount(Character, set);
    for (uint32_t i = 0; i < count; ++i) {
      const auto source = sources.SourceOf(i);
      // The null test has to precede the dereference, and the cheap line comparison spares most
      // entries the path comparison.
      if (source.File != nullptr && source.Line == Line && SameSource(*source.File, File)) {
        found.push_back({set, i});
      }
    }
  }
  return found;
}

std::vector<std::u16string> WhyNot(const kiv::TCharacter& Character, const TTurnResult& Turn,
                                   TEntryRef Entry) {
  const TFacts facts = FactsOf(Character, Entry);
  const uint32_t group = GroupOf(Character, Entry);
  // The description needs no trace, so it is the first line even when the turn cannot be
  // explained.
  std::vector<std::u16string> lines{Describe(Character, Entry, facts, group)};
  if (auto none = NoTrace(Turn)) {
    lines.push_back(*none);
    return lines;
  }
  TCandidateLists lists;
  for (std::u16string& line : Fate(Character, Turn, Entry, facts, group, lists)) {
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::u16string> EveryFate(const kiv::TCharacter& Character, const TTurnResult& Turn) {
  if (auto none = NoTrace(Turn)) return {*none};
  std::vector<std::u16string> lines;
  // Shared by all sets, with one slot for each. The lists hold for this turn alone, so they must
  // not outlive the call.
  TCandidateLists lists;
  for (int set = kiv::dsData01; set <= kiv::dsDataC2; ++set) {
    const std::u16string name(DataSetName(set));
    const size_t count = EntryCount(Character, set);
    // An empty set gets no line, not even one about being unselected.
    if (count == 0) continue;
    // Fate makes the same two tests, but making them here gives one line for the whole set in
    // place of the same reason repeated for each entry.
    if ((Turn.Flags >> set & 1) == 0) {
      lines.push_back(name + u": not selected by the flags");
      continue;
    }
    if ((Turn.Trace->Asked >> set & 1) == 0) {
      lines.push_back(name + u": not asked: " + NotAsked(Character, *Turn.Trace, set));
      continue;
    }
    // Counted along the way and started afresh for each set; it gives the same number as GroupOf
    // without walking back. Markers move it on and produce no line.
    uint32_t group = 0;
    for (uint32_t i = 0; i < count; ++i) {
      const TFacts facts = FactsOf(Character, {set, i});
      if (facts.Marker) {
        ++group;
        continue;
      }
      std::u16string line = EntryPlace(Character, {set, i}) + u": " + name + u": ";
      const auto fate = Fate(Character, Turn, {set, i}, facts, group, lists);
      // Fate can return two lines, such as the earlier group and then the entry's own failure;
      // they are joined with "; " to keep one line per entry.
      for (size_t k = 0; k < fate.size(); ++k) line += (k ? u"; " : u"") + fate[k];
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

// Puts the condition as written, from the data set, beside its expanded text, from the trace. The
// trace's entry numbers index the data directly, so both must come from the same load of the
// character.
std::vector<std::u16string> ConditionLines(const kiv::TCharacter& Character,
                                           const kiv::TThinkTrace& Trace) {
  std::vector<std::u16string> lines;
  for (int set = kiv::dsData01; set <= kiv::dsData02; ++set) {
    const auto& data = Character.Data0(static_cast<kiv::TDataSet>(set)).Data();
    for (const kiv::TConditionTrial& trial : Trace.Conditions[static_cast<size_t>(set)]) {
      lines.push_back(std::u16string(DataSetName(set)) + u" tried " +
                      EntryPlace(Character, {set, trial.Entry}) + u": condition " +
                      Quoted(data[trial.Entry].Condition) + u" expanded to " +
                      Quoted(trial.Expanded));
    }
  }
  return lines;
}

}  // namespace kiv::analysis
