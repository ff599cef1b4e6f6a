// A transcript played again; see Replay.h.
#include "Replay.h"

#include "Failure.h"
#include "Text.h"
#include "Utils/NumberText.h"
#include "Utils/TextUtils.h"
#include "VariablesFile.h"

namespace kiv::analysis {

// Plays a recorded conversation again and collects the turns whose answers differ. The settings
// and starting variables are read before a session is opened, so a transcript with bad ones throws
// before the character loads. The steps then act in order on that one session, and an answer can
// depend on the variables that earlier steps left behind. A differing answer is recorded and the
// replay goes on, while a flags step that does not read ends it with a TFailure.
TTalkSettings SettingsOf(const TTranscript& T, const std::string& Name) {
  try {
    return ReadTalkSettings(T.Options);
  } catch (const TFailure& e) {
    throw TFailure(Name + ": " + e.what());
  }
}

TVariables VariablesOf(const TTranscript& T, const std::string& Name) {
  TVariables v;
  for (const auto& variable : T.Variables) {
    // Plain names, since the lambda below captures them.
    const std::u16string& name = variable.first;
    const std::u16string& value = variable.second;
    // Reads the two characters after the prefix as the array index: MEMO51 gives 5 * 10 + 1 = 51.
    // A name of another length leaves n at -1, which is refused.
    const auto slot = [&](size_t prefix) {
      int n = -1;
      if (name.size() == prefix + 2) {
        n = (name[prefix] - u'0') * 10 + (name[prefix + 1] - u'0');
      }
      if (n < 0 || n > 99) throw TFailure(Name + ": no variable \"" + ToUtf8(name) + "\"");
      return static_cast<size_t>(n);
    };
    if (name.starts_with(u"MEMO")) {
      v.Text[slot(4)] = value;
    } else if (name.starts_with(u"COUNT")) {
      long double number = 0;
      if (!kiv::TryTextToReal(value, number)) {
        throw TFailure(Name + ": " + ToUtf8(name) + " \"" + ToUtf8(value) + "\" is no number");
      }
      v.Number[slot(5)] = static_cast<double>(number);
    } else if (name.starts_with(u"FLAG")) {
      v.Flag[slot(4)] = kiv::NormalizeText(value) == u"TRUE";
    } else {
      throw TFailure(Name + ": no variable \"" + ToUtf8(name) + "\"");
    }
  }
  return v;
}

TReplayResult ReplayTranscript(const std::u16string& CharacterPath, const TTranscript& Transcript,
                               const std::string& Name, TDiagnosticsSink& Sink,
                               const TTurnObserver& Observer) {
  const TTalkSettings settings = SettingsOf(Transcript, Name);
  const TVariables start = VariablesOf(Transcript, Name);
  // Declared before the session so that it is destroyed after it, since the session's destructor
  // can still write the variables file.
  TVariablesFileGuard guard(CharacterPath);
  TSession session(CharacterPath, settings, &Sink);
  session.SetVariables(start);
  TReplayResult result;
  result.LoadWarnings = session.Character().LoadWarnings();
  const auto release = [&result](std::optional<std::string> failure) {
    if (failure) result.NotSaved.push_back(*failure);
  };
  for (const TStep& step : Transcript.Steps) {
    if (step.Kind == TStep::Reset) {
      // Goes back to empty, 0 and false, not to the transcript's starting variables.
      session.ResetVariables();
      continue;
    }
    if (step.Kind == TStep::Flags) {
      const auto flags = ParseFlags(step.Value);
      if (!flags) {
        throw TFailure(Name + ":" + std::to_string(step.Line) + ": \"! flags\" takes 0-255");
      }
      session.SetFlags(*flags);
      continue;
    }
    if (step.Kind == TStep::Reload) {
      release(session.Reload(&Sink));
      continue;
    }
    ++result.Turns;
    const TTurnResult turn = session.Talk(step.Said);
    if (Observer) Observer(turn, session);
    // An answer that is empty once shown stays an empty string here, which differs from no answer.
    const std::optional<std::u16string> got =
        turn.NoAnswer() ? std::nullopt : std::optional(turn.Shown);
    if (got == step.Answer) continue;
    result.Differences.push_back(
        {step.Line, result.Turns, step.Said, step.Answer, got, session.Explain(turn)});
  }
  // Released by hand because the destructor would drop the reason for a failed save.
  release(session.Release());
  return result;
}

}  // namespace kiv::analysis
