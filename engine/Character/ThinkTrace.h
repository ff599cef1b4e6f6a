// The trace of one ThinkCore call, for tools that show an author why the
// character answered as it did. The character fills it only when a tool
// has set a trace sink on the character (TCharacter::SetTraceSink); the exports never do, and
// without a sink ThinkCore does no extra work.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Data/TessalData.h"
#include "Data/TessalData0.h"

namespace kiv {

struct TThinkTrace {
  bool NothingSaid = false;   // the utterance was empty: "{NothingSaid}"
  bool Repeated = false;      // it equalled the previous one: "{Repeated}"
  std::u16string Normalized;  // the marked, normalised text the sets saw
  int DataSet = -1;           // TDataSet of the set that answered; -1: none
  TChoice Choice;             // the entry it chose
  // What a tool needs to say why another entry did not answer: the
  // normalised last answer the A sets matched their first patterns
  // against, the sets asked (bit i: TDataSet i), the choice of each set
  // asked (a set whose chosen answer was empty lets the next set answer),
  // and every condition of data01 and data02 evaluated, in order.
  std::u16string LastAnswer;
  uint8_t Asked = 0;
  std::array<TChoice, 8> Choices;
  std::array<std::vector<TConditionTrial>, 2> Conditions;
};

class TTraceSink {
 public:
  virtual ~TTraceSink() = default;
  virtual void OnThink(const TThinkTrace& Trace) = 0;
};

}  // namespace kiv
