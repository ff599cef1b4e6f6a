// The trace of one ThinkCore call, for tools that show an author why the
// character answered as it did. The character fills it only when a tool
// has set a trace sink on the character (TCharacter::SetTraceSink); the exports never do, and
// without a sink ThinkCore does no extra work.
#pragma once

#include <string>

#include "Data/TessalData.h"

namespace kiv {

struct TThinkTrace {
  bool NothingSaid = false;   // the utterance was empty: "{NothingSaid}"
  bool Repeated = false;      // it equalled the previous one: "{Repeated}"
  std::u16string Normalized;  // the marked, normalised text the sets saw
  int DataSet = -1;           // TDataSet of the set that answered; -1: none
  TChoice Choice;             // the entry it chose
};

class TTraceSink {
 public:
  virtual ~TTraceSink() = default;
  virtual void OnThink(const TThinkTrace& Trace) = 0;
};

}  // namespace kiv
