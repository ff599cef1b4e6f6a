// The process-wide pseudo-random generator shared by the Think pipeline, the
// answer list and the random tags.
//
// Its state is 32 bits; the next state is state * 134775813 + 1 (mod 2^32).
// A uniform real in [0, 1) is the new state / 2^32; a uniform integer below n
// is the high 32 bits of the new state times n. Randomize() sets the state to
// the random source of the environment (platform/Environment.h): the UTC time
// of day in milliseconds, unless a test, a fuzzer or the tool's fixed seed
// replaced it. The state starts at 0 until the first Randomize.
// It is a plain process-wide value without locking: the engine runs on one
// thread at a time.
#pragma once

#include <cstdint>

namespace kiv {

void Randomize();
double RandomReal();
// Uniform integer in [0, n); 0 when n is 0. For a negative n the draw is
// -(RandomInt(-n)), an integer in (n, 0]. Every call advances the state once,
// n = 0 included (a draw was asked for), so the sequence of later draws does
// not depend on the ranges asked for.
int32_t RandomInt(int32_t n);

}  // namespace kiv
