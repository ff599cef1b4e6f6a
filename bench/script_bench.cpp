// Speed of tag expansion: a typical answer, and scripts of growing numbers
// of tags, whose time per tag should stay flat (linear growth).
#include <benchmark/benchmark.h>

#include <string>

#include "Character/Script/CharacterState.h"
#include "Character/Script/ExpandScript.h"

namespace {

// About 200 characters with a dozen tags, nested two deep: variables, a
// choice, a selection and dates.
const std::u16string kTypicalAnswer =
    u"{MEMO01:太郎}こんにちは、{MEMO01}さん。今日は{DATE}({YOUBI})です。"
    u"{CHOICEお元気ですか?|{IF{FLAG01}また会えましたね。|はじめまして。}|調子はどう?}"
    u"{COUNT01++}{IF{EQ{MEMO01}|太郎}いつもの|はじめての}話をしましょう。{BR}"
    u"最近は寒い日が続いていますね。温かいお茶でも飲みながら、ゆっくりお話ししましょう。"
    u"何か困っていることがあれば、遠慮なく言ってくださいね。";

void BM_TypicalAnswer(benchmark::State& state) {
  kiv::TCharacterState character;
  for (auto _ : state) {
    benchmark::DoNotOptimize(kiv::ExpandScript(character, kTypicalAnswer));
  }
}
BENCHMARK(BM_TypicalAnswer)->Repetitions(5)->ReportAggregatesOnly(true);

// N tags, each a variable read between ordinary text.
void BM_ManyTags(benchmark::State& state) {
  kiv::TCharacterState character;
  character.TextVar[1] = std::u16string(u"値");
  std::u16string script;
  for (int64_t i = 0; i < state.range(0); ++i) script += u"文{MEMO01}";
  for (auto _ : state) {
    benchmark::DoNotOptimize(kiv::ExpandScript(character, script));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ManyTags)
    ->RangeMultiplier(10)
    ->Range(1'000, 100'000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

// N tags nested inside one outer tag: each value is spliced into the middle
// of a long work text, the case where splicing could turn quadratic.
void BM_ManyTagsInsideOne(benchmark::State& state) {
  kiv::TCharacterState character;
  character.TextVar[1] = std::u16string(u"値");
  std::u16string script = u"{LENGTH:";
  for (int64_t i = 0; i < state.range(0); ++i) script += u"文{MEMO01}";
  script += u"}";
  for (auto _ : state) {
    benchmark::DoNotOptimize(kiv::ExpandScript(character, script));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ManyTagsInsideOne)
    ->RangeMultiplier(10)
    ->Range(1'000, 100'000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
