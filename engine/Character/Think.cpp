// The Think pipeline: one utterance of the user offered to the selected data
// sets in a fixed order until one answers.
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
  double a = C1.FAvailable;
  double b = C2.FAvailable;
  if (a + b == 0) return nullptr;
  return RandomReal() < a / (a + b) ? &C1 : &C2;
}

}  // namespace

std::u16string TCharacter::ThinkCore(const std::u16string& Input, DataSetSelection Selection) {
  FPrevAnswer = FDataA1->FLastAnswer;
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

  // The normalised text again, with the user's part kept as data; the markers
  // are the engine's own.
  FOperateMessage.clear();
  if (Selection[dsData01] || Selection[dsData02]) {
    FOperateMessage = UserTextAsData(NormalizeText(input)) + NormalizeText(marker);
  }

  TTessalData* const ordered[] = {FData01.get(), FData02.get(), FDataA1.get(),
                                  FDataA2.get(), FDataB1.get(), FDataB2.get()};
  for (int i = dsData01; i <= dsDataB2 && answer.empty(); ++i) {
    if (Selection[i]) answer = ordered[i]->Answer(normalized);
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
    if (c != nullptr) answer = c->Answer(normalized);
  }

  FDataA1->SetLastAnswer(answer);
  FDataA2->SetLastAnswer(answer);
  return answer;
}

}  // namespace kiv
