// The data-set base; see TessalData.h.
#include "Data/TessalData.h"

#include <utility>

namespace kiv {

// Keeps the count of answerable entries in step with clearing and once-only use.
TTessalData::TTessalData(bool Once, TExpandTagsEvent ExpandTags)
    : FExpandTags(std::move(ExpandTags)), FOnce(Once) {}

TTessalData::~TTessalData() = default;

void TTessalData::Clear() {
  FAvailable = 0;
  FSources.Clear();
}

void TTessalData::UseUp(bool& Used) {
  if (!FOnce) return;
  Used = true;
  // The entry must still be unused, or it would be counted off twice.
  --FAvailable;
}

}  // namespace kiv
