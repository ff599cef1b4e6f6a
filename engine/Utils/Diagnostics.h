// Observers of the engine for authoring tools: a sink for what the loaders
// meet and otherwise pass over in silence (a line skipped for too few
// fields, a pattern that never parses, a data file that is not code page
// 932, the exact reason a load fails, ...).
//
// The exported functions never pass a sink: every loader takes a null sink
// by default and then does no extra work at all. A tool that links the
// engine's modules passes its own sink and so reports exactly what the
// engine's loaders did, with no second parser.
//
// Messages are English with the values read quoted; they name the file as
// the engine built its path and the line (1-based) the finding is on, or
// line 0 for the file as a whole. For an enciphered data file the line is
// that of the enciphered file (the header is line 1).
#pragma once

#include <cstdint>
#include <string>

namespace kiv {

// Info: what an analysis could not decide; it says nothing is wrong.
enum class TSeverity : uint8_t { Warning, Error, Info };

struct TDiagnostic {
  std::u16string File;
  int32_t Line = 0;
  TSeverity Severity = TSeverity::Warning;
  std::u16string Message;
};

class TDiagnosticsSink {
 public:
  virtual ~TDiagnosticsSink() = default;
  virtual void Report(const TDiagnostic& Diagnostic) = 0;
};

}  // namespace kiv
