// Answers kept from one analysis to the next; see QuestionMemo.h.
#include "QuestionMemo.h"

namespace kiv::analysis {

const TTextResult* TQuestionMemo::Find(const std::u16string& Key) {
  const auto it = FAnswers.find(Key);
  if (it == FAnswers.end()) return nullptr;
  it->second.Asked = true;
  return &it->second.Result;
}

void TQuestionMemo::Keep(const std::u16string& Key, const TTextResult& Answer) {
  FAnswers.insert_or_assign(Key, TAnswer{Answer, true});
}

void TQuestionMemo::Sweep() {
  std::erase_if(FAnswers, [](const auto& item) { return !item.second.Asked; });
  for (auto& [key, answer] : FAnswers) answer.Asked = false;
}

}  // namespace kiv::analysis
