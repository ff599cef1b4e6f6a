// Diagnostics as an editor reads them; see Report.h.
#include "Report.h"

#include "Text.h"
#include "platform/Path.h"

namespace kiv::analysis {

// Turns diagnostics into lines of text and writes them to a stream, keeping counts for the caller.
// The counts are taken before the print filter, so a silent printer still counts.
const char* SeverityName(TSeverity Severity) {
  switch (Severity) {
    case TSeverity::Error:
      return "error";
    case TSeverity::Warning:
      return "warning";
    case TSeverity::Info:
      break;
  }
  return "info";
}

std::string FormatDiagnostic(const TDiagnostic& d) {
  std::string line = kiv::platform::ToNativePath(d.File);
  if (d.Line > 0) line += ":" + std::to_string(d.Line);
  line += std::string(": ") + SeverityName(d.Severity) + ": " + ToUtf8(d.Message);
  return line;
}

void TReportPrinter::Report(const TDiagnostic& d) {
  if (d.Severity == TSeverity::Error) ++FErrors;
  if (d.Severity == TSeverity::Warning) ++FWarnings;
  if (FOut == nullptr || (FErrorsOnly && d.Severity != TSeverity::Error)) return;
  std::fprintf(FOut, "%s\n", FormatDiagnostic(d).c_str());
  // Flushed line by line so that a reader at the other end of a pipe sees each finding at once.
  std::fflush(FOut);
}

}  // namespace kiv::analysis
