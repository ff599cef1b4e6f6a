// The author's analysis for the wrapper: "kiv check" on a character, and the
// reason a character does not load, which LoadCharacter's 0 cannot carry.
#include <exception>
#include <string>
#include <vector>

#include "Character/Character.h"
#include "Check.h"
#include "Report.h"
#include "Text.h"
#include "Units.h"
#include "VariablesFile.h"
#include "platform/Path.h"

using namespace kiv;

namespace {

// Fields and records of the diagnostics list: control characters that no
// file name or message holds.
constexpr char16_t kField = u'\x1f';
constexpr char16_t kRecord = u'\x1e';

class TCollector : public TDiagnosticsSink {
 public:
  void Report(const TDiagnostic& Diagnostic) override { Found.push_back(Diagnostic); }
  std::vector<TDiagnostic> Found;
};

}  // namespace

extern "C" {

// Every finding of "kiv check" as records of four fields: file, line,
// "error", "warning" or "info", message. The character's variables file is left as
// it was.
char16_t* kiv_wasm_check(const char16_t* Path, int32_t PathLength, int32_t* Length) {
  TCollector sink;
  try {
    analysis::CheckCharacter(wasm::TakeUnits(Path, PathLength), sink);
  } catch (const std::exception& e) {
    sink.Found.push_back(
        {wasm::TakeUnits(Path, PathLength), 0, TSeverity::Error, analysis::FromUtf8(e.what())});
  }
  std::u16string out;
  for (const TDiagnostic& d : sink.Found) {
    out += analysis::FromUtf8(platform::ToNativePath(d.File)) + kField + analysis::Decimal(d.Line) +
           kField + analysis::FromUtf8(analysis::SeverityName(d.Severity)) + kField + d.Message +
           kRecord;
  }
  return wasm::GiveUnits(out, Length);
}

// Why the character at Path does not load: its first error as "kiv check"
// prints it, or the error the load ended with.
char16_t* kiv_wasm_load_failure(const char16_t* Path, int32_t PathLength, int32_t* Length) {
  const std::u16string path = wasm::TakeUnits(Path, PathLength);
  if (!platform::FileExists(path)) {
    return wasm::GiveUnits(u"no character file " + path, Length);
  }
  TCollector sink;
  std::u16string reason;
  try {
    analysis::TVariablesFileGuard guard(path);
    TCharacter character(path, &sink);
  } catch (const std::exception& e) {
    reason = analysis::FromUtf8(e.what());
  }
  for (const TDiagnostic& d : sink.Found) {
    if (d.Severity == TSeverity::Error) {
      return wasm::GiveUnits(analysis::FromUtf8(analysis::FormatDiagnostic(d)), Length);
    }
  }
  return wasm::GiveUnits(reason.empty() ? u"the character does not load" : reason, Length);
}

}  // extern "C"
