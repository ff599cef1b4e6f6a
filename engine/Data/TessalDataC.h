// Data set C: every entry is a candidate; the whole line is the answer.
#pragma once

#include <string>
#include <vector>

#include "Data/TessalData.h"

namespace kiv {

class TTessalDataC : public TTessalData {
 public:
  TTessalDataC(bool Once, TExpandTagsEvent ExpandTags);
  ~TTessalDataC() override;

  void Prepare() override;
  void LoadFromFile(const std::u16string& FileName) override;
  void Clear() override;
  std::u16string Answer(const std::u16string& Input) override;
};

}  // namespace kiv
