// Speed and size of the pattern data sets at the sizes authors grow
// characters to: synthetic Japanese B data sets of N entries, patterns of one
// to three words (a fifth with classes, alternatives or optional parts),
// answered by the indexed search and by the plain walk over every entry.
//
// Per N: Answer for an utterance that matches nothing and for one that
// matches only the last entry, the same two for the plain walk, and the load
// from file to ready-to-answer with the resident memory it adds per entry.
// Targets: at N = 100,000 Answer (no match) under 10 us; Answer growing less
// than 10 times from N = 1,000 to 1,000,000; the load of 100,000 entries
// under 0.5 s; under 500 bytes per entry at N = 100,000.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include "Data/TessalDataB.h"
#include "Utils/TextUtils.h"
#include "data/PlainWalk.h"
#include "pattern/Pattern.h"
#include "platform/CodePage.h"

namespace {

using kiv::TTessalDataB;
using kiv::test::PlainAnswer;

// Pattern characters: katakana and common kanji.
const std::u16string kAlphabet =
    u"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン"
    u"ガギグゲゴザジズゼゾダデドバビブベボパピプペポ"
    u"日月火水木金土山川田人口目耳手足天気雨雪風空海花草森林石岩雲星光夜朝昼夕春夏秋冬"
    u"東西南北上下左右大小中高長新古多少早強弱明暗白黒赤青";
// An everyday utterance that shares kanji and katakana, alone and in pairs,
// with the patterns, so the literal index names candidates that the real
// search must turn down; the generator leaves out the few patterns that would
// match it, so that it matches nothing at every size.
const std::u16string kNoMatch =
    u"明日の天気は雨かな、それとも雪？東の空が暗いし、風も強いね。カサを持って行こう";
// All hiragana, so that only the last entry can match it.
const std::u16string kLastOnly = u"きょうはゆうやけこやけがきれいだね";
const std::u16string kLastPattern = u"ゆうやけこやけ";

class Generator {
 public:
  explicit Generator(uint32_t seed) : FRng(seed) {}

  std::u16string Word() {
    std::u16string word;
    for (int n = Below(2) + 2; n > 0; --n) word += kAlphabet[Below(int(kAlphabet.size()))];
    return word;
  }

  std::u16string Pattern() {
    switch (Below(15)) {
      case 0:
        return Word() + u"[" + Word() + u"]" + Word();
      case 1:
        return std::u16string(u"(").append(Word()) + u"|" + Word() + u")";
      case 2:
        return Word() + kAlphabet[Below(20)] + u"?" + Word();
      default: {
        std::u16string pattern = Word();
        for (int n = Below(3); n > 0 && pattern.size() < 6; --n) pattern += Word();
        return pattern;
      }
    }
  }

 private:
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(FRng); }
  std::mt19937 FRng;
};

std::u16string WriteDataFile(int64_t n) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("kiv-data-bench-" + std::to_string(getpid()) + "-" + std::to_string(n));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  Generator generator{static_cast<uint32_t>(n)};
  const std::u16string noMatch = kiv::NormalizeText(kNoMatch);
  for (int64_t i = 0; i + 1 < n; ++i) {
    std::u16string pattern = generator.Pattern();
    while (kiv::pattern::Search(*kiv::pattern::Compile(pattern), noMatch))
      pattern = generator.Pattern();
    const std::u16string line = pattern + u",そうですね、" + generator.Word();
    out << kiv::platform::UnicodeToAnsi(line) << "\r\n";
  }
  out << kiv::platform::UnicodeToAnsi(kLastPattern + u",夕焼けですね") << "\r\n";
  if (!out) throw std::runtime_error("cannot write the data file");
  const std::string native = path.string();
  return kiv::platform::AnsiToUnicode(native);
}

size_t ResidentBytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
}

// One size at a time: its data file and, made on first need, an indexed set
// and a plain-walk set (the plain walk keeps every compiled pattern).
struct TBenchSets {
  int64_t N = -1;
  std::u16string File;
  std::unique_ptr<TTessalDataB> Indexed, Plain;

  ~TBenchSets() { Drop(); }
  void Drop() {
    Indexed.reset();
    Plain.reset();
    if (!File.empty()) std::filesystem::remove(kiv::platform::UnicodeToAnsi(File));
    File.clear();
  }
};

TBenchSets& SetsFor(int64_t n) {
  static TBenchSets sets;
  if (sets.N != n) {
    sets.Drop();
    sets.N = n;
    sets.File = WriteDataFile(n);
  }
  return sets;
}

TTessalDataB& Loaded(std::unique_ptr<TTessalDataB>& slot, const std::u16string& file) {
  if (!slot) {
    slot = std::make_unique<TTessalDataB>(false, nullptr);
    slot->LoadFromFile(file);
  }
  return *slot;
}

void Check(const std::u16string& answer, bool expectMatch, benchmark::State& state) {
  if (answer.empty() == expectMatch) state.SkipWithError("unexpected answer");
}

void BM_Answer(benchmark::State& state, bool plain, bool match) {
  TBenchSets& sets = SetsFor(state.range(0));
  TTessalDataB& set = Loaded(plain ? sets.Plain : sets.Indexed, sets.File);
  const std::u16string said = kiv::NormalizeText(match ? kLastOnly : kNoMatch);
  const auto ask = [&] { return plain ? PlainAnswer(set, said) : set.Answer(said); };
  Check(ask(), match, state);  // also builds the index or compiles every pattern
  for (auto _ : state) benchmark::DoNotOptimize(ask());
}

// From file to ready to answer; the first iteration also measures the
// resident memory the set adds.
void BM_Load(benchmark::State& state) {
  TBenchSets& sets = SetsFor(state.range(0));
  double bytesPerEntry = 0;
  for (auto _ : state) {
    malloc_trim(0);
    const size_t before = ResidentBytes();
    auto set = std::make_unique<TTessalDataB>(false, nullptr);
    set->LoadFromFile(sets.File);
    Check(set->Answer(kiv::NormalizeText(kNoMatch)), false, state);
    if (bytesPerEntry == 0) {
      state.PauseTiming();
      malloc_trim(0);
      bytesPerEntry = double(ResidentBytes() - before) / double(state.range(0));
      state.ResumeTiming();
    }
    state.PauseTiming();
    set.reset();
    state.ResumeTiming();
  }
  state.counters["bytes_per_entry"] = bytesPerEntry;
}

// Registered per size so that each size's data file is made once.
void RegisterAll() {
  for (int64_t n : {1'000, 10'000, 100'000, 1'000'000}) {
    const bool big = n >= 1'000'000;
    auto fast = [&](const char* name, bool match) {
      benchmark::RegisterBenchmark(name, [=](benchmark::State& s) { BM_Answer(s, false, match); })
          ->Arg(n)
          ->Unit(benchmark::kMicrosecond);
    };
    fast("BM_Answer_NoMatch", false);
    fast("BM_Answer_LastMatch", true);
    auto load = benchmark::RegisterBenchmark("BM_Load", BM_Load);
    load->Arg(n)->Unit(benchmark::kMillisecond)->Iterations(big ? 1 : n >= 100'000 ? 3 : 10);
    for (bool match : {false, true}) {
      benchmark::RegisterBenchmark(match ? "BM_Plain_LastMatch" : "BM_Plain_NoMatch",
                                   [=](benchmark::State& s) { BM_Answer(s, true, match); })
          ->Arg(n)
          ->Unit(benchmark::kMicrosecond)
          ->Iterations(big            ? 3
                       : n >= 100'000 ? 20
                                      : 200);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
