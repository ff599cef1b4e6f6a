// The six exports. Characters arrive with the character module; until then
// every id is unregistered.
#include "kiv.h"

#include <cstdlib>

extern "C" {

KIV_EXPORT int32_t KIV_CALL LoadCharacter(void* Text, int32_t*) {
  std::free(Text);
  return 0;
}

KIV_EXPORT int32_t KIV_CALL UnloadCharacter(int32_t Id) { return Id; }

KIV_EXPORT void* KIV_CALL Think(int32_t, void* Text, int32_t*, int32_t) {
  std::free(Text);
  return nullptr;
}

KIV_EXPORT void* KIV_CALL ExpandTags(int32_t, void* Text, int32_t*) {
  std::free(Text);
  return nullptr;
}

KIV_EXPORT void* KIV_CALL GetProperty(int32_t, void* Text, int32_t*) {
  std::free(Text);
  return nullptr;
}

KIV_EXPORT void* KIV_CALL SetProperty(int32_t, void* Text, int32_t*) {
  std::free(Text);
  return nullptr;
}
}
