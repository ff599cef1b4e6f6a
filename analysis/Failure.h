// The one failure of the author's analysis: a character that does not load,
// a transcript that cannot be read or written, settings that do not read.
// Its message is one line for a person; the programs that link the analysis
// (the kiv command, the language server, the WebAssembly module) show it as
// they show errors.
#pragma once

#include <stdexcept>

namespace kiv::analysis {

class TFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace kiv::analysis
