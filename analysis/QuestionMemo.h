// The answers a reachability analysis got from the automata (FindText), kept
// for the next analysis of the same character. A check repeated after a
// small edit then asks the automata only the questions the edit changed:
// the editor's check as the author types stays quick on big characters.
//
// A question is known by a key that spells out everything its answer
// depends on (the patterns' texts, in order, and the query's settings), so
// a remembered answer is the answer a new search would give, witness text
// included, and a memo changes no finding. Each analysis ends with Sweep,
// which drops what it did not ask: the memo holds one analysis's answers,
// never more.
#pragma once

#include <string>
#include <unordered_map>

#include "Inclusion.h"

namespace kiv::analysis {

class TQuestionMemo {
 public:
  // The answer remembered for Key, or null; an answer found is kept by the
  // next Sweep.
  const TTextResult* Find(const std::u16string& Key);
  void Keep(const std::u16string& Key, const TTextResult& Answer);
  // Ends an analysis: drops the answers it neither found nor kept.
  void Sweep();
  size_t Size() const { return FAnswers.size(); }

 private:
  struct TAnswer {
    TTextResult Result;
    bool Asked;
  };
  std::unordered_map<std::u16string, TAnswer> FAnswers;
};

}  // namespace kiv::analysis
