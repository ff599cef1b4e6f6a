// The bundled sample character through the library's exports: loading it,
// Think on the utterances of its transcript, and ExpandTags on the answers
// Think gave them. bench/wasm-vs-native.js runs the same calls through the
// WebAssembly module and prints both side by side.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "LibraryExports.h"
#include "Transcript.h"
#include "kiv.h"
#include "platform/CodePage.h"

namespace {

namespace fs = std::filesystem;

using kiv::bench::Block;
using kiv::bench::Lib;
using kiv::bench::Take;

// A working copy of the sample, so that its variables file stays out of
// the source tree.
class SampleCopy {
 public:
  SampleCopy() {
    fs::copy(fs::path(KIV_SOURCE_DIR) / "samples" / "shiori", FFolder.Path(),
             fs::copy_options::recursive);
  }
  std::string Character() const { return (FFolder.Path() / "shiori.chr").string(); }

 private:
  kiv::bench::TBenchFolder FFolder{"sample"};
};

// The utterances of the sample's transcript, in code page 932.
std::vector<std::string> Utterances() {
  const auto transcript = kiv::analysis::ReadTranscript(
      (fs::path(KIV_SOURCE_DIR) / "samples" / "shiori" / "first-visit.transcript").string());
  std::vector<std::string> said;
  for (const auto& step : transcript.Steps) {
    if (step.Kind == kiv::analysis::TStep::Say)
      said.push_back(kiv::platform::UnicodeToAnsi(step.Said));
  }
  return said;
}

int32_t Load(const std::string& path) {
  int32_t size;
  return Lib().load(Block(path, size), &size);
}

std::string Think(int32_t id, const std::string& text) {
  int32_t size;
  void* answer = Lib().think(id, Block(text, size), &size, KIV_ALL_DATA);
  return answer == nullptr ? std::string() : Take(answer, size);
}

void BM_SampleLoad(benchmark::State& state) {
  SampleCopy sample;
  for (auto _ : state) {
    int32_t id = Load(sample.Character());
    if (id == 0) state.SkipWithError("load failed");
    Lib().unload(id);
  }
}
BENCHMARK(BM_SampleLoad)->Unit(benchmark::kMillisecond);

void BM_SampleThink(benchmark::State& state) {
  SampleCopy sample;
  const int32_t id = Load(sample.Character());
  const std::vector<std::string> said = Utterances();
  size_t turn = 0;
  for (auto _ : state) benchmark::DoNotOptimize(Think(id, said[turn++ % said.size()]));
  Lib().unload(id);
}
BENCHMARK(BM_SampleThink)->Unit(benchmark::kMicrosecond);

void BM_SampleExpandTags(benchmark::State& state) {
  SampleCopy sample;
  const int32_t id = Load(sample.Character());
  std::vector<std::string> answers;
  for (const std::string& said : Utterances()) answers.push_back(Think(id, said));
  size_t turn = 0;
  for (auto _ : state) {
    int32_t size;
    void* shown = Lib().expand(id, Block(answers[turn++ % answers.size()], size), &size);
    benchmark::DoNotOptimize(shown);
    std::free(shown);
  }
  Lib().unload(id);
}
BENCHMARK(BM_SampleExpandTags)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
