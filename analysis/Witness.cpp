// Witnesses put to the engine; see Witness.h.
#include "Witness.h"

#include <functional>
#include <map>
#include <memory>
#include <set>

#include "Session.h"
#include "TalkSettings.h"
#include "Text.h"
#include "Transcript.h"
#include "Utils/TextUtils.h"
#include "VariablesFile.h"
#include "pattern/Pattern.h"

namespace kiv::analysis {
namespace {

constexpr int kSetupDraws = 40;
constexpr int kMaxLead = 3;

// The files a set was loaded from, in load order (a file listed twice is
// loaded twice: its lines start again).
std::vector<std::u16string> FilesOf(const kiv::TTessalData& Set, size_t Count) {
  std::vector<std::u16string> files;
  uint32_t line = 0;
  for (uint32_t i = 0; i < Count; ++i) {
    const auto source = Set.Sources().SourceOf(i);
    if (source.File == nullptr) continue;
    if (files.empty() || files.back() != *source.File || source.Line <= line) {
      files.push_back(*source.File);
    }
    line = source.Line;
  }
  return files;
}

// The priority group of an entry: the markers before it.
template <class Data, class IsMarker>
uint32_t GroupOf(const Data& D, uint32_t Entry, IsMarker Marker) {
  uint32_t group = 0;
  for (uint32_t i = 0; i < Entry; ++i) group += Marker(D[i]) ? 1 : 0;
  return group;
}

// A pattern set as loaded afresh, reusable.
template <class TSet>
std::unique_ptr<TSet> Twin(const TSet& Set) {
  auto twin = std::make_unique<TSet>(false, kiv::TExpandTagsEvent());
  for (const auto& file : FilesOf(Set, Set.Data().size())) twin->LoadFromFile(file);
  return twin;
}

bool Found(const std::u16string& Pattern, const std::u16string& Text) {
  try {
    return pattern::TbmRExp(Pattern).Search(Text);
  } catch (const pattern::EbmREToken&) {
    return false;
  }
}

// PatternOf(datum) is the field that marks a marker; Matches(datum, input)
// the entry's own match rule.
template <class TSet, class PatternOf, class MatchRule>
bool Holds(TSet& Twin, const TWitness& W, PatternOf Pattern, MatchRule Matches) {
  const std::u16string input = kiv::NormalizeText(kiv::UserTextAsData(W.Said));
  kiv::TChoice choice;
  Twin.SetChoiceObserver(&choice);
  Twin.Answer(input);
  Twin.SetChoiceObserver(nullptr);
  const auto& data = Twin.Data();
  if (choice.Entry < 0 || W.Entry.Entry >= data.size()) return false;
  const auto& datum = data[W.Entry.Entry];
  const bool marker = Pattern(datum) == kiv::kPrior;
  if (marker) return false;
  const uint32_t group =
      GroupOf(data, W.Entry.Entry, [&](const auto& d) { return Pattern(d) == kiv::kPrior; });
  return choice.Group == group && Matches(datum, input);
}

}  // namespace

std::vector<bool> CheckWitnesses(const kiv::TCharacter& Character,
                                 const std::vector<TWitness>& Witnesses) {
  std::map<int, std::unique_ptr<kiv::TTessalDataA>> aSets;
  std::map<int, std::unique_ptr<kiv::TTessalDataB>> bSets;
  std::vector<bool> holds;
  holds.reserve(Witnesses.size());
  for (const TWitness& w : Witnesses) {
    const auto which = static_cast<kiv::TDataSet>(w.Entry.Set);
    if (w.Entry.Set == kiv::dsDataA1 || w.Entry.Set == kiv::dsDataA2) {
      auto& twin = aSets[w.Entry.Set];
      if (!twin) twin = Twin(Character.DataA(which));
      twin->SetLastAnswer(w.LastAnswer.value_or(u""));
      const std::u16string last = twin->LastAnswer();
      holds.push_back(Holds(
          *twin, w, [](const kiv::TDatumA& d) { return d.LastPattern; },
          [&](const kiv::TDatumA& d, const std::u16string& input) {
            return Found(d.LastPattern, last) && Found(d.InputPattern, input);
          }));
    } else {
      auto& twin = bSets[w.Entry.Set];
      if (!twin) twin = Twin(Character.DataB(which));
      holds.push_back(Holds(
          *twin, w, [](const kiv::TDatumB& d) { return d.InputPattern; },
          [](const kiv::TDatumB& d, const std::u16string& input) {
            return Found(d.InputPattern, input);
          }));
    }
  }
  return holds;
}

namespace {

// The answer of a witness's entry as the A sets remember it.
std::u16string StoredAnswer(const kiv::TCharacter& Character, TEntryRef E) {
  const auto which = static_cast<kiv::TDataSet>(E.Set);
  const std::u16string& raw = E.Set == kiv::dsDataA1 || E.Set == kiv::dsDataA2
                                  ? Character.DataA(which).Data()[E.Entry].Answer
                                  : Character.DataB(which).Data()[E.Entry].Answer;
  return kiv::NormalizeText(raw);
}

}  // namespace

void RecordWitnesses(const std::u16string& CharacterPath, const TReachability& Reachability,
                     const std::string& File) {
  TTalkSettings settings;
  settings.Seed = 1;
  settings.Now = ParseNow("2025/04/01 15:00");
  TVariablesFileGuard guard(CharacterPath);
  TSession session(CharacterPath, settings, nullptr);
  TTranscriptWriter out(File);
  out.Comment(
      "the witnesses of kiv check: one utterance for every entry that can answer, each "
      "said to the character loaded afresh with only the entry's data set selected");
  for (const auto& [name, value] : SettingsAsOptions(settings)) out.Option(name, value);
  // The witness whose entry gives each stored answer, for follow-ups.
  std::map<std::u16string, const TWitness*> giving;
  for (const bool followUps : {false, true}) {
    for (const TWitness& w : Reachability.Witnesses) {
      if (w.LastAnswer.has_value() == followUps) {
        giving.emplace(StoredAnswer(session.Character(), w.Entry), &w);
      }
    }
  }
  session.ResetVariables();
  auto say = [&](const TWitness& w) {
    session.SetFlags(1 << w.Entry.Set);
    out.Command("flags " + std::to_string(1 << w.Entry.Set));
    const TTurnResult turn = session.Talk(w.Said);
    out.Say(turn.Said, turn.NoAnswer() ? std::nullopt : std::optional(turn.Shown));
    return kiv::NormalizeText(turn.Raw);
  };
  // A reusable set with no follow-up in it forgets nothing a turn did but
  // the variables; any other set is loaded again.
  auto afresh = [&](const TWitness& w) {
    const bool reusable = !session.Character().DataSets()[static_cast<size_t>(w.Entry.Set)]->Once();
    if (!reusable || w.LastAnswer) {
      session.Reload(nullptr);
      out.Command("reload");
    }
    session.ResetVariables();
    out.Command("reset");
  };
  // The turns that lead to the last answer a witness needs: the setup's own
  // lead, then the setup; false when there is no such chain.
  auto setupOf = [&](const TWitness& w) -> const TWitness* {
    if (!w.LastAnswer || w.LastAnswer->empty()) return nullptr;
    const auto it = giving.find(*w.LastAnswer);
    return it == giving.end() || it->second == &w ? nullptr : it->second;
  };
  std::function<bool(const TWitness&, int)> canLead = [&](const TWitness& w, int depth) {
    if (!w.LastAnswer || w.LastAnswer->empty()) return true;
    const TWitness* setup = setupOf(w);
    return setup != nullptr && depth < kMaxLead && canLead(*setup, depth + 1);
  };
  std::function<bool(const TWitness&)> lead = [&](const TWitness& w) {
    const TWitness* setup = setupOf(w);
    return setup == nullptr || (lead(*setup) && say(*setup) == *w.LastAnswer);
  };
  for (const TWitness& w : Reachability.Witnesses) {
    if (!canLead(w, 0)) continue;
    out.Comment(ToUtf8(WhereIs(session.Character(), w.Entry)));
    // A setup's group may hold several answers: more draws (each turn has
    // its own seed) until the one the follow-up needs comes.
    bool led = false;
    for (int draw = 0; draw < kSetupDraws && !led; ++draw) {
      afresh(w);
      led = lead(w);
    }
    if (led) say(w);
  }
}

}  // namespace kiv::analysis
