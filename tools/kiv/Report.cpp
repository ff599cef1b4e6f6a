// Diagnostics as an editor reads them; see Report.h.
#include "Report.h"

#include "Text.h"
#include "platform/Path.h"

namespace kivtool {

// Turns a diagnostic into one "path:line: severity: message" line and prints it, keeping counts of
// errors and of the rest.
std::string FormatDiagnostic(const kiv::TDiagnostic& d) {
  std::string line = kiv::platform::ToNativePath(d.File);
  if (d.Line > 0) line += ":" + std::to_string(d.Line);
  line += d.Severity == kiv::TSeverity::Error ? ": error: " : ": warning: ";
  line += ToUtf8(d.Message);
  return line;
}

void TReportPrinter::Report(const kiv::TDiagnostic& d) {
  (d.Severity == kiv::TSeverity::Error ? FErrors : FWarnings) += 1;
  // Counting comes first, so a warning left unprinted is still counted.
  if (FErrorsOnly && d.Severity != kiv::TSeverity::Error) return;
  std::fprintf(FOut, "%s\n", FormatDiagnostic(d).c_str());
  std::fflush(FOut);
}

}  // namespace kivtool
