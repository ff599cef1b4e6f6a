// The floating-point state the engine's arithmetic is written for.
//
// The engine computes in long double, which on x86 is the x87's extended
// precision (64-bit mantissa). How precisely the x87 rounds each result,
// and how, is set by its control word, which belongs to the thread and so to
// the host: programs built with Microsoft's compiler run at 53 bits, others
// choose a rounding mode or unmask exceptions. Every result, down to the last
// digit of a number text, was made with the word 0x037F: extended precision,
// rounding to nearest, every exception masked.
//
// A TFloatingPointScope sets that word for as long as it lives and then gives
// the host its own word back, with no exception flag of the engine's left
// pending (a host that unmasks exceptions would otherwise trap on its next
// x87 instruction). Every entry point from a host opens one. Where long
// double is not the x87's (other processors) it does nothing.
#pragma once

#include <cstdint>

namespace kiv::platform {

class TFloatingPointScope {
 public:
  TFloatingPointScope();
  ~TFloatingPointScope();
  TFloatingPointScope(const TFloatingPointScope&) = delete;
  TFloatingPointScope& operator=(const TFloatingPointScope&) = delete;

 private:
  uint16_t FHostWord = 0;
};

}  // namespace kiv::platform
