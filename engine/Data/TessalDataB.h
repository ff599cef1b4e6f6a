// Data set B: an entry is a candidate when its pattern matches the utterance. Lines: pattern, answer.
#pragma once

#include <string>
#include <vector>

#include "Data/TessalData.h"

namespace kiv {

class TTessalDataB : public TTessalData {
 public:
  TTessalDataB(bool Once, TExpandTagsEvent ExpandTags);
  ~TTessalDataB() override;

  void Prepare() override;
  void LoadFromFile(const std::u16string& FileName) override;
  void Clear() override;
  std::u16string Answer(const std::u16string& Input) override;
};

}  // namespace kiv
