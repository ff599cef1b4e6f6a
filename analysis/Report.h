// Diagnostics as an editor reads them: "file:line: error|warning|info:
// message" ("file: error: message" for a finding about the whole file), one
// a line; errors and warnings are counted, info lines are not.
#pragma once

#include <cstdio>
#include <string>

#include "Utils/Diagnostics.h"

namespace kiv::analysis {

class TReportPrinter : public TDiagnosticsSink {
 public:
  // Prints to Out; with ErrorsOnly, warnings are counted but not printed;
  // with no Out (nullptr), nothing is printed, all is counted.
  explicit TReportPrinter(std::FILE* Out, bool ErrorsOnly = false)
      : FOut(Out), FErrorsOnly(ErrorsOnly) {}
  void Report(const TDiagnostic& Diagnostic) override;

  int Errors() const { return FErrors; }
  int Warnings() const { return FWarnings; }

 private:
  std::FILE* FOut;
  bool FErrorsOnly;
  int FErrors = 0;
  int FWarnings = 0;
};

// The line a diagnostic prints as (without the line break).
std::string FormatDiagnostic(const TDiagnostic& Diagnostic);

// "error", "warning" or "info", as the line names the severity.
const char* SeverityName(TSeverity Severity);

}  // namespace kiv::analysis
