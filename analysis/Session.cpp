// One character talked to by the tool; see Session.h.
#include "Session.h"

#include <exception>

#include "Failure.h"
#include "Properties.h"
#include "Text.h"
#include "Utils/NumberText.h"
#include "Utils/TextUtils.h"
#include "WhyNot.h"
#include "platform/CodePage.h"
#include "platform/Path.h"

namespace kiv::analysis {

namespace {

// Drives one character through the turns of a conversation and explains how each answer came
// about. Talk reads the variables, lets the character think and expand its answer, then reads them
// again; the trace arrives through OnThink during the thinking and is copied into the result.
// Explain uses the indexes in that trace to look up the entry in the loaded character. The
// platform environment is replaced to fix clock and seed, and the destructor puts it back. Between
// Release and the next load there is no character, so methods that use it must not be called then.
constexpr uint32_t kMsPerDay = 86'400'000;

// What the exports do to a text on its way through a code page 932 block.
std::u16string ThroughBlock(const std::u16string& Text) {
  return kiv::platform::AnsiToUnicode(kiv::platform::UnicodeToAnsi(Text));
}

std::u16string Quoted(const std::u16string& Text) { return u"\"" + Text + u"\""; }

}  // namespace

const char16_t* DataSetName(int DataSet) {
  return DataSet >= 0 && static_cast<size_t>(DataSet) < kiv::kDataSets.size()
             ? kiv::kDataSets[static_cast<size_t>(DataSet)].Key
             : u"none";
}

// Keeps only what stands outside braces, nested ones included: "a{b{c}d}e" gives "ae". A stray
// closing brace is dropped, and an unclosed opening one drops the rest of the text.
std::u16string StripRemnants(const std::u16string& Text) {
  std::u16string out;
  int depth = 0;
  for (char16_t c : Text) {
    if (c == u'{') {
      ++depth;
    } else if (c == u'}') {
      if (depth > 0) --depth;
    } else if (depth == 0) {
      out += c;
    }
  }
  return out;
}

TSession::TSession(std::u16string Path, TTalkSettings Settings, TDiagnosticsSink* Sink)
    : FPath(std::move(Path)),
      FSettings(std::move(Settings)),
      FOuterEnvironment(kiv::platform::CurrentEnvironment()) {
  Load(Sink);
}

TSession::~TSession() {
  // Comes first so that the character is saved while the fixed clock and seed are still in force.
  // After an explicit Release it does nothing.
  Release();
  kiv::platform::ReplaceEnvironment(FOuterEnvironment);
}

void TSession::FixClock() {
  if (!FSettings.Seed && !FSettings.Now) return;
  // Starts from the outer environment each time, so a setting that is not given keeps the outer
  // value.
  kiv::platform::TEnvironment fixed = FOuterEnvironment;
  if (FSettings.Now) fixed.LocalNow = FSettings.Now;
  // Each turn or expansion moves the seed on by one, wrapping at the milliseconds of a day: with
  // seed 86399999 the second turn gets 0. FTurns is raised after this call, so the first turn has
  // the same seed as the first load.
  if (FSettings.Seed) fixed.RandomSeed = (*FSettings.Seed + FTurns) % kMsPerDay;
  kiv::platform::ReplaceEnvironment(fixed);
}

void TSession::Load(TDiagnosticsSink* Sink) {
  // The clock is fixed before the character is built, so the load already runs under it.
  FixClock();
  try {
    FCharacter = std::make_unique<kiv::TCharacter>(FPath, Sink);
  } catch (const std::exception& e) {
    throw TFailure("cannot load the character " + ToUtf8(FPath) + " (" + e.what() + ")");
  }
  kiv::TCharacter& c = *FCharacter;
  const auto set = [&](const char16_t* key, const std::optional<std::u16string>& value) {
    if (value) kiv::WriteProperty(c, key, ThroughBlock(*value));
  };
  set(u"user.handlename", FSettings.Handle);
  set(u"user.nickname", FSettings.Nickname);
  set(u"user.myoji", FSettings.FamilyName);
  set(u"user.namae", FSettings.GivenName);
  if (FSettings.Male) kiv::WriteProperty(c, u"user.sex", *FSettings.Male ? u"true" : u"false");
  set(u"user.birthday", FSettings.Birthday);
  kiv::WriteProperty(c, u"allowexecute", FSettings.AllowExecute ? u"true" : u"false");
  // Needed for each new character object, as OnThink on this session is where the traces of its
  // turns arrive.
  c.SetTraceSink(this);
}

std::optional<std::string> TSession::Release() {
  std::optional<std::string> failure;
  if (FCharacter == nullptr) return failure;
  try {
    FCharacter->SaveVariablesBeforeRelease();
  } catch (const std::exception& e) {
    failure = e.what();
  }
  // The character is dropped even when the save failed; the caller gets only the reason.
  FCharacter.reset();
  return failure;
}

std::optional<std::string> TSession::Reload(TDiagnosticsSink* Sink) {
  // The old character must write its variables file before the new one is loaded.
  std::optional<std::string> failure = Release();
  Load(Sink);
  return failure;
}

std::u16string TSession::Name() const { return FCharacter->Name(); }

TVariables ReadVariables(const kiv::TCharacter& Character) {
  TVariables v;
  v.Text = Character.TextVar;
  v.Number = Character.NumVar;
  v.Flag = Character.FlagVar;
  return v;
}

TVariables TSession::Variables() const { return ReadVariables(*FCharacter); }

void TSession::SetVariables(const TVariables& v) {
  FCharacter->TextVar = v.Text;
  FCharacter->NumVar = v.Number;
  FCharacter->FlagVar = v.Flag;
}

void TSession::ResetVariables() { SetVariables(TVariables()); }

std::u16string TSession::Expand(const std::u16string& Script) {
  FixClock();
  ++FTurns;
  std::u16string shown;
  try {
    shown = ThroughBlock(FCharacter->ExpandScript(ThroughBlock(Script)));
  } catch (const std::exception&) {
    // A script that fails gives an empty text, the same as one that expands to nothing.
    return {};
  }
  return FSettings.KeepRemnants ? shown : StripRemnants(shown);
}

std::vector<TVarChange> ChangesBetween(const TVariables& before, const TVariables& after) {
  std::vector<TVarChange> changes;
  for (int i = 0; i < kiv::TCharacterState::kVariableCount; ++i) {
    // Pads to two digits, so index 5 is named MEMO05, the form in which a transcript's variables
    // are read.
    const std::u16string nn = (i < 10 ? u"0" : u"") + Decimal(i);
    if (before.Text[i] != after.Text[i]) {
      changes.push_back({u"MEMO" + nn, Quoted(before.Text[i]), Quoted(after.Text[i])});
    }
    if (before.Number[i] != after.Number[i]) {
      changes.push_back(
          {u"COUNT" + nn, kiv::RealToText(before.Number[i]), kiv::RealToText(after.Number[i])});
    }
    if (before.Flag[i] != after.Flag[i]) {
      changes.push_back(
          {u"FLAG" + nn, kiv::BooleanToText(before.Flag[i]), kiv::BooleanToText(after.Flag[i])});
    }
  }
  return changes;
}

TTurnResult TSession::Talk(const std::u16string& Said) {
  TTurnResult turn;
  turn.Said = ThroughBlock(Said);
  turn.Flags = FSettings.Flags;
  const TVariables before = Variables();
  // Cleared so that a turn whose thinking fails before it reports does not carry the trace of the
  // turn before.
  FLastTrace.reset();
  FixClock();
  ++FTurns;
  try {
    // Only the low eight bits of the flags reach the engine.
    turn.Raw = ThroughBlock(FCharacter->ThinkCore(
        turn.Said, kiv::DataSetSelection(static_cast<uint32_t>(FSettings.Flags) & 0xFF)));
  } catch (const std::exception&) {
    turn.Failed = true;
  }
  turn.Trace = FLastTrace;
  if (!turn.NoAnswer()) {
    // A failed expansion leaves Shown empty but does not set Failed, so NoAnswer stays false.
    try {
      turn.Shown = ThroughBlock(FCharacter->ExpandScript(turn.Raw));
    } catch (const std::exception&) {
      turn.Shown.clear();
    }
    if (!FSettings.KeepRemnants) turn.Shown = StripRemnants(turn.Shown);
  }
  // Read after the expansion, so changes made while the answer's tags expand are reported too.
  turn.Changes = ChangesBetween(before, Variables());
  return turn;
}

std::vector<std::u16string> TSession::Explain(const TTurnResult& Turn) const {
  return ExplainTurn(*FCharacter, FSettings.Flags, Turn);
}

// Character must be the one that gave the turn, with the same data still loaded, because the trace
// names the data set and the entry only by index.
std::vector<std::u16string> ExplainTurn(const kiv::TCharacter& Character, int32_t Flags,
                                        const TTurnResult& Turn) {
  std::vector<std::u16string> lines;
  if (!Turn.Trace) {
    lines.push_back(Turn.Failed ? u"Think failed with an error: no answer" : u"no trace");
    return lines;
  }
  const kiv::TThinkTrace& t = *Turn.Trace;
  std::u16string marks;
  if (t.NothingSaid) marks = u" (empty: marked {NothingSaid})";
  // Replaces the mark above when both are set.
  if (t.Repeated) marks = u" (same as the last one: marked {Repeated})";
  lines.push_back(u"input " + Quoted(Turn.Said) + marks + u", normalised " + Quoted(t.Normalized));
  if (t.DataSet < 0) {
    lines.push_back(u"no data set had a candidate (flags " + FromUtf8(FlagsText(Flags)) + u")");
  } else {
    const auto sets = Character.DataSets();
    const kiv::TTessalData& set = *sets[static_cast<size_t>(t.DataSet)];
    const auto entry = static_cast<uint32_t>(t.Choice.Entry);
    const auto source = set.Sources().SourceOf(entry);
    // Without a known source file the entry is named by its position counted from 1, so index 0
    // reads "entry 1".
    std::u16string where =
        source.File != nullptr
            ? FromUtf8(kiv::platform::ToNativePath(*source.File)) + u":" + Decimal(source.Line)
            : u"entry " + Decimal(entry + 1);
    std::u16string what;
    const auto which = static_cast<kiv::TDataSet>(t.DataSet);
    switch (t.DataSet) {
      case kiv::dsData01:
      case kiv::dsData02:
        what = u"condition " + Quoted(Character.Data0(which).Data()[entry].Condition);
        break;
      case kiv::dsDataA1:
      case kiv::dsDataA2: {
        const auto& d = Character.DataA(which).Data()[entry];
        what = u"last-answer pattern " + Quoted(d.LastPattern) + u", utterance pattern " +
               Quoted(d.InputPattern);
        break;
      }
      case kiv::dsDataB1:
      case kiv::dsDataB2:
        what = u"pattern " + Quoted(Character.DataB(which).Data()[entry].InputPattern);
        break;
      default:
        what = u"every entry of the group is a candidate";
        break;
    }
    lines.push_back(std::u16string(DataSetName(t.DataSet)) + u" answered from " + where + u": " +
                    what);
    lines.push_back(u"group " + Decimal(t.Choice.Group + 1) + u", " + Decimal(t.Choice.Candidates) +
                    u" candidate(s)" + (set.Once() ? u", once-only (now used)" : u""));
    if (Turn.Raw.empty()) lines.push_back(u"the entry's answer is empty");
  }
  for (std::u16string& line : ConditionLines(Character, t)) lines.push_back(std::move(line));
  if (Turn.Changes.empty()) {
    lines.push_back(u"no variable changed");
  } else {
    std::u16string changes = u"changed:";
    for (const TVarChange& c : Turn.Changes) {
      changes += u" " + c.Name + u" " + c.Before + u" -> " + c.After + u";";
    }
    // Removes the semicolon after the last change; the list is not empty here.
    changes.pop_back();
    lines.push_back(changes);
  }
  return lines;
}

}  // namespace kiv::analysis
