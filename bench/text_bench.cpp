// Speed of the text paths every conversational turn and numeric tag takes:
// normalising an utterance on its way from code page 932 and back, and
// writing and reading number texts.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "Utils/NumberText.h"
#include "Utils/TextUtils.h"
#include "platform/CodePage.h"

namespace {

// A typical utterance: kana, kanji, full-width letters, digits and marks,
// 60 characters in all.
const std::u16string kUtterance =
    u"こんにちは、ｋｉｖ！今日は２０度でいい天気ですね。明日の予定を教えてください。"
    u"ＡＢＣ１２３？　ありがとうございました！！";

void BM_NormalizeUtteranceCp932(benchmark::State& state) {
  const std::string bytes = kiv::platform::UnicodeToAnsi(kUtterance);
  for (auto _ : state) {
    const std::u16string text = kiv::platform::AnsiToUnicode(bytes);
    benchmark::DoNotOptimize(kiv::platform::UnicodeToAnsi(kiv::NormalizeText(text)));
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["chars"] = double(kUtterance.size());
}
BENCHMARK(BM_NormalizeUtteranceCp932);

void BM_NormalizeUtteranceOnly(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(kiv::NormalizeText(kUtterance));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NormalizeUtteranceOnly);

const std::vector<long double> kReals = {
    0, 1, -2, 2.5L, 1.0L / 3, 1e15L, 1.5e-5L, 0.1L + 0.2L, std::sqrt(2.0L), 12345.678L};

void BM_RealToText(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(kiv::RealToText(kReals[i]));
    i = (i + 1) % kReals.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RealToText);

void BM_TextToReal(benchmark::State& state) {
  std::vector<std::u16string> texts;
  for (long double value : kReals) texts.push_back(kiv::RealToText(value));
  texts.push_back(u" -2.5 ");
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(kiv::TextToReal(texts[i]));
    i = (i + 1) % texts.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextToReal);

}  // namespace

BENCHMARK_MAIN();
