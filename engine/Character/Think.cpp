// The Think pipeline: one utterance of the user offered to the selected data
// sets in a fixed order until one answers.
#include <array>
#include <optional>

#include "Character/Character.h"
#include "Utils/Random.h"
#include "Utils/TextUtils.h"

namespace kiv {

namespace {

constexpr std::u16string_view kNothingSaid = u"{NothingSaid}";
constexpr std::u16string_view kRepeated = u"{Repeated}";

// Which C set gets this turn when both are selected: drawn by their remaining
// entries, so a used-up once-only set is never asked. Nil when neither has an
// entry left.
TTessalData* DrawCSet(TTessalData& C1, TTessalData& C2) {
  double a = C1.Available();
  double b = C2.Available();
  if (a + b == 0) return nullptr;
  return RandomReal() < a / (a + b) ? &C1 : &C2;
}

// Points every set's FChoice, and the control sets' FTrials, at the trace
// while a traced Think runs, and away again however it ends.
class TChoiceWatch {
 public:
  TChoiceWatch(const std::array<TTessalData*, 8>& Sets, TChoice* Choice,
               const std::array<TTessalData0*, 2>& Control, TThinkTrace& Trace)
      : FSets(Sets), FControl(Control) {
    for (TTessalData* set : FSets) set->FChoice = Choice;
    for (size_t i = 0; i < FControl.size(); ++i) FControl[i]->FTrials = &Trace.Conditions[i];
  }
  ~TChoiceWatch() {
    for (TTessalData* set : FSets) set->FChoice = nullptr;
    for (TTessalData0* set : FControl) set->FTrials = nullptr;
  }
  TChoiceWatch(const TChoiceWatch&) = delete;
  TChoiceWatch& operator=(const TChoiceWatch&) = delete;

 private:
  std::array<TTessalData*, 8> FSets;
  std::array<TTessalData0*, 2> FControl;
};

}  // namespace

std::u16string TCharacter::ThinkCore(const std::u16string& Input, DataSetSelection Selection) {
  FPrevAnswer = FDataA1->LastAnswer();
  Randomize();
  std::u16string answer;
  ++FTurn;
  // What the user typed is kept as data (Utils/TextUtils.h): it can open no
  // tag wherever PREV or OPERATEMESSAGE bring it. The repetition test is made
  // on the stored utterances and, since "{a}" and "｛a｝" are the same data,
  // on the utterances as typed as well.
  const std::u16string input = UserTextAsData(Input);
  FPrevInput = std::move(FLastInput);
  FLastInput = input;

  std::u16string_view marker;
  if (Input.empty()) {
    marker = kNothingSaid;
  } else if (input == FPrevInput && Input == FLastInputAsTyped) {
    marker = kRepeated;
  }
  FLastInputAsTyped = Input;
  const std::u16string normalized = NormalizeText(input + std::u16string(marker));

  // Tracing costs nothing unless a tool listens.
  std::optional<TThinkTrace> trace;
  std::optional<TChoiceWatch> watch;
  TChoice choice;
  if (FTraceSink != nullptr) {
    trace.emplace();
    trace->NothingSaid = Input.empty();
    trace->Repeated = marker == kRepeated;
    trace->Normalized = normalized;
    trace->LastAnswer = FPrevAnswer;
    watch.emplace(DataSets(), &choice, std::array{FData01.get(), FData02.get()}, *trace);
  }
  const auto ask = [&](TTessalData& Set, int Index) {
    if (!trace) return Set.Answer(normalized);
    choice = TChoice();
    trace->Asked |= static_cast<uint8_t>(1u << Index);
    std::u16string result = Set.Answer(normalized);
    trace->Choices[static_cast<size_t>(Index)] = choice;
    if (choice.Entry >= 0) {
      trace->DataSet = Index;
      trace->Choice = choice;
    }
    return result;
  };

  // The normalised text again, with the user's part kept as data; the markers
  // are the engine's own.
  FOperateMessage.clear();
  if (Selection[dsData01] || Selection[dsData02]) {
    FOperateMessage = UserTextAsData(NormalizeText(input)) + NormalizeText(marker);
  }

  TTessalData* const ordered[] = {FData01.get(), FData02.get(), FDataA1.get(),
                                  FDataA2.get(), FDataB1.get(), FDataB2.get()};
  for (int i = dsData01; i <= dsDataB2 && answer.empty(); ++i) {
    if (Selection[i]) answer = ask(*ordered[i], i);
  }

  if (answer.empty()) {
    TTessalData* c = nullptr;
    if (Selection[dsDataC1] && Selection[dsDataC2]) {
      c = DrawCSet(*FDataC1, *FDataC2);
    } else if (Selection[dsDataC1]) {
      c = FDataC1.get();
    } else if (Selection[dsDataC2]) {
      c = FDataC2.get();
    }
    if (c != nullptr) answer = ask(*c, c == FDataC1.get() ? dsDataC1 : dsDataC2);
  }

  FDataA1->SetLastAnswer(answer);
  FDataA2->SetLastAnswer(answer);
  if (trace) FTraceSink->OnThink(*trace);
  return answer;
}

}  // namespace kiv
