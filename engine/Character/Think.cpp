// The Think pipeline: one utterance of the user offered to the selected data
// sets in a fixed order until one answers.
#include <array>
#include <memory>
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

using TDataSets = std::array<std::unique_ptr<TTessalData>, kDataSets.size()>;

// Points every set's choice observer, and the control sets' trials, at the
// trace while a traced Think runs, and away again however it ends.
class TChoiceWatch {
 public:
  TChoiceWatch(const TDataSets& Sets, TChoice* Choice, const std::array<TTessalData0*, 2>& Control,
               TThinkTrace& Trace)
      : FSets(Sets), FControl(Control) {
    for (const auto& set : FSets) set->SetChoiceObserver(Choice);
    for (size_t i = 0; i < FControl.size(); ++i)
      FControl[i]->SetTrialsObserver(&Trace.Conditions[i]);
  }
  ~TChoiceWatch() {
    for (const auto& set : FSets) set->SetChoiceObserver(nullptr);
    for (TTessalData0* set : FControl) set->SetTrialsObserver(nullptr);
  }
  TChoiceWatch(const TChoiceWatch&) = delete;
  TChoiceWatch& operator=(const TChoiceWatch&) = delete;

 private:
  const TDataSets& FSets;
  std::array<TTessalData0*, 2> FControl;
};

}  // namespace

std::u16string TCharacter::ThinkCore(const std::u16string& Input, DataSetSelection Selection) {
  FPrevAnswer = ContextSet(dsDataA1).LastAnswer();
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
    watch.emplace(FDataSets, &choice,
                  std::array{static_cast<TTessalData0*>(FDataSets[dsData01].get()),
                             static_cast<TTessalData0*>(FDataSets[dsData02].get())},
                  *trace);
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

  // Every set but the C sets in table order, until one answers.
  for (const TDataSetRow& row : kDataSets) {
    if (!answer.empty()) break;
    if (row.Kind != TDataKind::C && Selection[row.Set]) answer = ask(*FDataSets[row.Set], row.Set);
  }

  if (answer.empty()) {
    TTessalData& c1 = *FDataSets[dsDataC1];
    TTessalData& c2 = *FDataSets[dsDataC2];
    TTessalData* c = nullptr;
    if (Selection[dsDataC1] && Selection[dsDataC2]) {
      c = DrawCSet(c1, c2);
    } else if (Selection[dsDataC1]) {
      c = &c1;
    } else if (Selection[dsDataC2]) {
      c = &c2;
    }
    if (c != nullptr) answer = ask(*c, c == &c1 ? dsDataC1 : dsDataC2);
  }

  for (const TDataSetRow& row : kDataSets) {
    if (row.Kind == TDataKind::A) ContextSet(row.Set).SetLastAnswer(answer);
  }
  if (trace) FTraceSink->OnThink(*trace);
  return answer;
}

}  // namespace kiv
