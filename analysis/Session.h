// One character talked to by the tool, through the engine's own modules:
// load with a diagnostics sink, the user profile from the settings, Think
// with the chosen flags traced, ExpandTags of the answer, remnants removed.
//
// What one turn does is what the exports do for a host (the text passes
// through code page 932 on the way in and out); the tool only watches: the
// trace of ThinkCore and the variables before and after the turn.
//
// The session owns the character; destroying it releases the character,
// which writes its variables file (Release says whether that worked).
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Character/Character.h"
#include "TalkSettings.h"
#include "platform/Environment.h"

namespace kiv::analysis {

struct TVarChange {
  std::u16string Name;  // "MEMO51", "COUNT05", "FLAG61"
  std::u16string Before, After;
};

struct TTurnResult {
  std::u16string Said;   // the utterance as the engine received it
  int32_t Flags = 0;     // the data sets Think was given
  bool Failed = false;   // Think raised an error (the export gives nil)
  std::u16string Raw;    // Think's answer, tags not expanded
  std::u16string Shown;  // the answer to show
  std::optional<kiv::TThinkTrace> Trace;
  std::vector<TVarChange> Changes;

  bool NoAnswer() const { return Failed || Raw.empty(); }
};

// The three variable arrays of a character.
struct TVariables {
  std::array<std::u16string, kiv::TCharacterState::kVariableCount> Text;
  std::array<double, kiv::TCharacterState::kVariableCount> Number{};
  std::array<bool, kiv::TCharacterState::kVariableCount> Flag{};
};

class TSession : public kiv::TTraceSink {
 public:
  // Throws TFailure when the character does not load (Sink has heard the
  // reason).
  TSession(std::u16string Path, TTalkSettings Settings, TDiagnosticsSink* Sink);
  ~TSession() override;

  TTurnResult Talk(const std::u16string& Said);
  // Expands Script as ExpandTags does (remnants as the settings say).
  std::u16string Expand(const std::u16string& Script);
  // Releases the character, which writes its variables file; the reason the
  // file could not be written, or nothing when it was written (or the
  // character keeps none). The session has no character until Reload.
  std::optional<std::string> Release();
  // Releases the character and loads it again from its files; what Release
  // gives.
  std::optional<std::string> Reload(TDiagnosticsSink* Sink);
  // Every variable back to its initial value (empty, 0, false).
  void ResetVariables();

  kiv::TCharacter& Character() { return *FCharacter; }
  int32_t Flags() const { return FSettings.Flags; }
  void SetFlags(int32_t Flags) { FSettings.Flags = Flags; }
  const std::u16string& Path() const { return FPath; }
  std::u16string Name() const;
  TVariables Variables() const;
  void SetVariables(const TVariables& Variables);

  // The lines that explain a turn: the set, the entry, its source, group
  // and candidates, the marks, the normalised input, the control
  // conditions tried with what they expanded to, the changes.
  std::vector<std::u16string> Explain(const TTurnResult& Turn) const;

  void OnThink(const kiv::TThinkTrace& Trace) override { FLastTrace = Trace; }

 private:
  void Load(TDiagnosticsSink* Sink);
  void FixClock();

  std::u16string FPath;
  TTalkSettings FSettings;
  // The environment before the session fixed its clock and seed; put back
  // when it ends.
  kiv::platform::TEnvironment FOuterEnvironment;
  std::unique_ptr<kiv::TCharacter> FCharacter;
  std::optional<kiv::TThinkTrace> FLastTrace;
  uint32_t FTurns = 0;  // turns and expansions, for the fixed seed
};

// The variables of a character as they stand.
TVariables ReadVariables(const kiv::TCharacter& Character);

// The variables that differ between two readings, as a turn reports them.
std::vector<TVarChange> ChangesBetween(const TVariables& Before, const TVariables& After);

// The lines that explain a turn the character answered with the data-set
// flags Flags (TSession::Explain, for hosts that drive a character
// themselves).
std::vector<std::u16string> ExplainTurn(const kiv::TCharacter& Character, int32_t Flags,
                                        const TTurnResult& Turn);

// Removes brace-enclosed tag remnants, as the demonstration host does.
std::u16string StripRemnants(const std::u16string& Text);

// The data-set key of a TDataSet ("data01" ... "datac2").
const char16_t* DataSetName(int DataSet);

}  // namespace kiv::analysis
