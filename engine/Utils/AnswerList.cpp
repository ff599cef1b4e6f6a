// The candidate list of one Answer call; see AnswerList.h.
#include "Utils/AnswerList.h"

#include "Utils/Random.h"

namespace kiv {

TAnswerList::TAnswerList(int32_t GrowBy) : FGrowBy(GrowBy > 0 ? GrowBy : 1), FItems(FGrowBy) {}

void TAnswerList::Add(uint32_t Index) {
  if (FCount % FGrowBy == 0) FItems.resize(FItems.size() + FGrowBy);
  FItems[FCount] = Index;
  ++FCount;
}

uint32_t TAnswerList::Choose() {
  if (FCount == 0) return 0;
  Randomize();
  return FItems[RandomInt(FCount)];
}

}  // namespace kiv
