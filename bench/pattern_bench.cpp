// Costs of the pattern matcher: compiling typical knowledge-data patterns,
// the memory of a compiled program, searching an utterance-sized Japanese
// text, and a hostile pattern on a long text (which must stay linear).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "pattern/Pattern.h"

namespace {

using kiv::pattern::Compile;
using kiv::pattern::ProgramBytes;
using kiv::pattern::Search;

// Normalised patterns as the data sets hand them over ("#" already expanded).
const std::vector<std::u16string> kPatterns = {
    u"おはよう",                       // 0: a word
    u"[0-9]時",                        // 1: a class and a word
    u"天気|晴れ|雨",                   // 2: alternatives
    u"(こんにちは|こんばんは).*元気",  // 3: a group, a repetition
    u"^はい$",                         // 4: anchors
    u"好き?な(食べ物|料理)は",         // 5: optional part
    u"[^ぁ-ん]+です",                  // 6: negated class repeated
};

// 60 characters, the length of a typical utterance.
const std::u16string kText =
    u"こんにちは、今日はとても良い天気ですね。明日の午後3時から一緒に駅前の新しい喫茶店へ行きません"
    u"か？久しぶりに話したいです";

void BM_Compile(benchmark::State& state) {
  const std::u16string& p = kPatterns[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(Compile(p));
  state.counters["program_bytes"] = static_cast<double>(ProgramBytes(*Compile(p)));
}
BENCHMARK(BM_Compile)->DenseRange(0, static_cast<int>(kPatterns.size()) - 1);

void BM_Analyze(benchmark::State& state) {
  const std::u16string& p = kPatterns[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(kiv::pattern::AnalyzePattern(p));
}
BENCHMARK(BM_Analyze)->DenseRange(0, static_cast<int>(kPatterns.size()) - 1);

void BM_Search(benchmark::State& state) {
  const auto program = Compile(kPatterns[state.range(0)]);
  bool found = false;
  for (auto _ : state) {
    found = Search(*program, kText);
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = found;
  state.counters["text_chars"] = static_cast<double>(kText.size());
}
BENCHMARK(BM_Search)->DenseRange(0, static_cast<int>(kPatterns.size()) - 1);

// Patterns that pass the literal prefilter and make the automaton walk the
// whole text without a match.
void BM_SearchAutomatonMiss(benchmark::State& state) {
  static const std::vector<std::u16string> patterns = {u"天気[^で]", u"(今日|明日).*[0-9]分",
                                                       u"^.*喫茶店$"};
  const auto program = Compile(patterns[state.range(0)]);
  for (auto _ : state) benchmark::DoNotOptimize(Search(*program, kText));
}
BENCHMARK(BM_SearchAutomatonMiss)->DenseRange(0, 2);

void BM_SearchHostile(benchmark::State& state) {
  const std::u16string text = u"b" + std::u16string(static_cast<size_t>(state.range(0)), u'a');
  const auto program = Compile(u"(a*)*(a|a)*b$");
  for (auto _ : state) benchmark::DoNotOptimize(Search(*program, text));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SearchHostile)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
