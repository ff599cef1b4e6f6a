// A transcript (Transcript.h) played again against a character: the
// settings and starting variables it holds, then each step, every answer
// compared with the recorded one. The character's variables file is left as
// it was.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Session.h"
#include "Transcript.h"
#include "Utils/Diagnostics.h"

namespace kiv::analysis {

struct TReplayDifference {
  int Line = 0;     // of the step in the transcript
  size_t Turn = 0;  // counted from 1
  std::u16string Said;
  std::optional<std::u16string> Expected, Got;  // nothing for "no answer"
  std::vector<std::u16string> Explanation;      // TSession::Explain of the turn
};

struct TReplayResult {
  size_t Turns = 0;
  std::vector<TReplayDifference> Differences;
  // What the character's load let pass (TCharacter::LoadWarnings), from the
  // first load.
  std::vector<std::string> LoadWarnings;
  // Why the variables file could not be written, once for each release (at
  // a reload step, at the end) that could not write it.
  std::vector<std::string> NotSaved;
};

// Called after every turn, with the session that answered it.
using TTurnObserver = std::function<void(const TTurnResult&, TSession&)>;

// Plays Transcript (read from Name, which messages name) for the character.
// Load errors go to Sink. Throws TFailure when the transcript's settings,
// variables or steps do not read, or the character does not load.
TReplayResult ReplayTranscript(const std::u16string& CharacterPath, const TTranscript& Transcript,
                               const std::string& Name, TDiagnosticsSink& Sink,
                               const TTurnObserver& Observer = {});

// The settings and starting variables a transcript holds.
TTalkSettings SettingsOf(const TTranscript& Transcript, const std::string& Name);
TVariables VariablesOf(const TTranscript& Transcript, const std::string& Name);

}  // namespace kiv::analysis
