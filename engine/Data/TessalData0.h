// Control data: an entry is a candidate when its condition, expanded through FExpandTags and normalised, is "TRUE". Lines: condition, answer.
#pragma once

#include <string>
#include <vector>

#include "Data/TessalData.h"

namespace kiv {

class TTessalData0 : public TTessalData {
 public:
  TTessalData0(bool Once, TExpandTagsEvent ExpandTags);
  ~TTessalData0() override;

  void Prepare() override;
  void LoadFromFile(const std::u16string& FileName) override;
  void Clear() override;
  std::u16string Answer(const std::u16string& Input) override;
};

}  // namespace kiv
