// kiv check as a function; see Check.h.
#include "Check.h"

#include "Failure.h"
#include "Lint.h"
#include "Session.h"
#include "VariablesFile.h"
#include "Witness.h"

namespace kiv::analysis {

TCheckResult CheckCharacter(const std::u16string& CharacterPath, TDiagnosticsSink& Sink,
                            const TCheckOptions& Options) {
  TCheckResult result;
  LintCharacterFile(CharacterPath, Sink);
  try {
    TVariablesFileGuard guard(CharacterPath);
    TSession session(CharacterPath, TTalkSettings(), &Sink);
    session.Character().SetTraceSink(nullptr);
    result.Reachability = LintCharacter(session.Character(), Sink, Options.Memo);
    if (Options.ConfirmWitnesses) {
      for (const TWitness& w : result.Reachability.Witnesses) {
        result.WitnessWhere.push_back(WhereIs(session.Character(), w.Entry));
      }
      result.WitnessHolds = CheckWitnesses(session.Character(), result.Reachability.Witnesses);
    }
    // What the load let pass but the character will live without (its
    // variables file, when that would be one of its own files).
    for (const std::string& warning : session.Character().LoadWarnings()) {
      Sink.Report(
          {CharacterPath, 0, TSeverity::Warning, std::u16string(warning.begin(), warning.end())});
    }
    result.Loaded = true;
  } catch (const TFailure&) {
  }
  return result;
}

}  // namespace kiv::analysis
