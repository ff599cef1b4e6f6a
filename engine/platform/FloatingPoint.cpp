/*
 * Loads the engine's x87 control word on construction and puts the host's back on destruction; on
 * other processors both do nothing.
 */
#include "platform/FloatingPoint.h"

namespace kiv::platform {

#if defined(__i386__) || defined(__x86_64__)

namespace {

constexpr uint16_t EngineWord = 0x037F;

}  // namespace

TFloatingPointScope::TFloatingPointScope() {
  __asm__ __volatile__("fnstcw %0" : "=m"(FHostWord));
  if (FHostWord != EngineWord) __asm__ __volatile__("fldcw %0" : : "m"(EngineWord));
}

TFloatingPointScope::~TFloatingPointScope() {
  // Flags are cleared before the host's word, which may unmask them, is loaded.
  if (FHostWord != EngineWord) __asm__ __volatile__("fnclex\n\tfldcw %0" : : "m"(FHostWord));
}

#else

TFloatingPointScope::TFloatingPointScope() { (void)FHostWord; }
TFloatingPointScope::~TFloatingPointScope() = default;

#endif

}  // namespace kiv::platform
