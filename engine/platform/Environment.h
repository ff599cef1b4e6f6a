// The process's surroundings as the engine reads them: the clock, the random
// source, and the system calls through which text files are read and written.
//
// One environment is in force for the whole process, as the engine's
// behaviour asks: every character of a process reads one clock and draws from
// one generator. By default it is the system's own. ReplaceEnvironment is the
// one way to change it, and the engine itself never calls it: the tests, the
// fuzzers and the kiv tool (its fixed --now and --seed) do. Whatever an
// environment leaves unset is read from the system.
//
// Every reading takes the environment in force at that moment: NowLocal
// (Clock.h), RandomSeedNow below, and each call of the text file layer.
// Replacing it is safe from any thread.
#pragma once

#include <cstdint>
#include <optional>

namespace kiv::platform {

// The system calls of the POSIX text file layer (posix/FileCalls.h). The
// Windows side reads and writes through the system alone.
struct TFileCalls;

struct TEnvironment {
  // The clock: the local time it shows, as days since 1899-12-30 00:00 on a
  // straight time line (1800-06-15 12:00 is -36356.5). NowLocal encodes it
  // as it encodes every reading, so from 1899-12-30 on it answers this value
  // itself.
  std::optional<double> LocalNow = std::nullopt;
  // The random source: the state the generator takes whenever it reseeds
  // (Utils/Random.h), in place of the UTC time of day in milliseconds.
  std::optional<uint32_t> RandomSeed = std::nullopt;
  // The text file layer's system calls, in place of the system's own. The
  // table must outlive its time in force.
  const TFileCalls* FileCalls = nullptr;
};

// Puts `environment` in force for the whole process and returns the one it
// replaces, so that the caller can put that back when done.
TEnvironment ReplaceEnvironment(const TEnvironment& environment);

// The environment in force.
TEnvironment CurrentEnvironment();

// The state the random generator takes when it reseeds now: the random
// source of the environment, else the UTC time of day in milliseconds
// (0 .. 86'399'999).
uint32_t RandomSeedNow();

}  // namespace kiv::platform
