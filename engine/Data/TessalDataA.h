// Data set A: an entry is a candidate when its first pattern matches the character's last answer (FLastAnswer) and its second pattern the utterance. Lines: last-answer pattern, utterance pattern, answer.
#pragma once

#include <string>
#include <vector>

#include "Data/TessalData.h"

namespace kiv {

class TTessalDataA : public TTessalData {
 public:
  TTessalDataA(bool Once, TExpandTagsEvent ExpandTags);
  ~TTessalDataA() override;

  void Prepare() override;
  void LoadFromFile(const std::u16string& FileName) override;
  void Clear() override;
  std::u16string Answer(const std::u16string& Input) override;

  // FLastAnswer := NormalizeText(Text). Called by the Think pipeline at the
  // end of every Think with that call's raw answer (empty when none).
  void SetLastAnswer(const std::u16string& Text);

  std::u16string FLastAnswer;
};

}  // namespace kiv
