// The watcher of an entrusted external program: a thread at the lowest
// priority that waits for the program to end, in periods of 100 ms, and then
// reports to its character. Disposing of a watcher stops the watching, never
// the program.
#pragma once

namespace kiv {

class TEntrust {
 public:
  TEntrust() = default;
  ~TEntrust() = default;
};

}  // namespace kiv
