// Characters through the library's exports: Think on a character of about
// 2,000 entries, loading a character of 100,000 entries (time and resident
// memory per entry), loading and releasing a small character beside 0,
// 10 and 100 others (its cost must not grow with them), and loading one whose
// variables file has 20 MB of line breaks after its lines (it costs what a
// plain variables file costs).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "Character/DataSets.h"
#include "LibraryExports.h"
#include "kiv.h"
#include "platform/CodePage.h"

namespace {

namespace fs = std::filesystem;

using kiv::bench::Block;
using kiv::bench::Lib;

// A character folder under the temporary folder: `perSet` entries in each
// of the eight data sets, in `files` files per set.
class Folder {
 public:
  Folder(const std::string& tag, int perSet, int files = 1) : FFolder(tag) {
    std::string chr = "version\r\n210\r\nname\r\nbench\r\nfolder\r\n\r\n";
    for (int set = 0; set < 8; ++set) {
      const char* key = kiv::kDataSets[static_cast<size_t>(set)].Name;
      std::string list;
      for (int f = 0; f < files; ++f) {
        std::string name = std::string(key) + "-" + std::to_string(f) + ".txt";
        list += name + " ";
        WriteData(name, set, perSet / files, f * (perSet / files));
      }
      chr += std::string(key) + "\r\n" + list + "\r\n";
    }
    Write("bench.chr", chr);
  }
  std::string Character() const { return (FFolder.Path() / "bench.chr").string(); }
  void Write(const std::string& name, const std::string& bytes) { FFolder.Write(name, bytes); }
  // Lines of the kind of set `set` (0-1 control, 2-3 A, 4-5 B, 6-7 C), with
  // a priority marker every 50 entries.
  void WriteData(const std::string& name, int set, int count, int first) {
    std::string bytes;
    for (int i = first; i < first + count; ++i) {
      std::string n = std::to_string(i);
      if (i % 50 == 49) bytes += set < 2 ? "{PRIOR},-\r\n" : set < 4 ? "{PRIOR},-,-\r\n" : "";
      switch (set / 2) {
        case 0:
          bytes += "{FLAG" + std::to_string(10 + i % 40) + "},control" + n;
          break;
        case 1:
          bytes += "ANSWER" + n + ",topic" + n + "|word" + n + ",follow" + n;
          break;
        case 2:
          bytes += "word" + n + "|talk" + n + "[0-9],answer" + n;
          break;
        default:
          bytes += "remark " + n;
          break;
      }
      bytes += "\r\n";
    }
    Write(name, bytes);
  }

 private:
  kiv::bench::TBenchFolder FFolder;
};

int32_t Load(const std::string& path) {
  int32_t size;
  return Lib().load(Block(path, size), &size);
}

long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

void BM_ThinkExport(benchmark::State& state) {
  Folder folder("think", 250);
  int32_t id = Load(folder.Character());
  if (id == 0) state.SkipWithError("load failed");
  std::mt19937 rng(1);
  std::vector<std::string> utterances;
  for (int i = 0; i < 64; ++i) {
    int n = static_cast<int>(rng() % 400);
    utterances.push_back(i % 3 == 0 ? "hello there" : "about word" + std::to_string(n));
  }
  std::size_t turn = 0;
  for (auto _ : state) {
    int32_t size;
    void* block = Block(utterances[turn++ % utterances.size()], size);
    void* answer = Lib().think(id, block, &size, KIV_ALL_DATA);
    benchmark::DoNotOptimize(answer);
    std::free(answer);
  }
  Lib().unload(id);
}
BENCHMARK(BM_ThinkExport)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

void BM_LoadLargeCharacter(benchmark::State& state) {
  Folder folder("large", 12500, 5);
  const int entries = 8 * 12500;
  double bytesPerEntry = 0;
  for (auto _ : state) {
    long before = ResidentBytes();
    int32_t id = Load(folder.Character());
    long after = ResidentBytes();
    if (id == 0) state.SkipWithError("load failed");
    // Later rounds reuse the memory the earlier ones freed; the first shows it.
    bytesPerEntry = std::max(bytesPerEntry, static_cast<double>(after - before) / entries);
    state.PauseTiming();
    Lib().unload(id);
    state.ResumeTiming();
  }
  state.counters["entries"] = entries;
  state.counters["resident_bytes_per_entry"] = bytesPerEntry;
}
BENCHMARK(BM_LoadLargeCharacter)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_LoadUnloadBesideOthers(benchmark::State& state) {
  Folder others("others", 8);
  Folder small("small", 8);
  std::vector<int32_t> ids;
  for (int i = 0; i < state.range(0); ++i) ids.push_back(Load(others.Character()));
  long before = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    int32_t id = Load(small.Character());
    Lib().unload(id);
    // Resident memory after a warm-up round, to show nothing accumulates.
    if (++rounds == 10) before = ResidentBytes();
  }
  state.counters["resident_growth_kb"] =
      rounds > 10 ? static_cast<double>(ResidentBytes() - before) / 1024 : 0;
  for (int32_t id : ids) Lib().unload(id);
}
BENCHMARK(BM_LoadUnloadBesideOthers)->Arg(0)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_LoadWithHugeVariablesTail(benchmark::State& state) {
  Folder folder("tail", 8);
  std::string variables;
  for (const char* value : {"", "0", "False"}) {
    for (int i = 0; i < 50; ++i) variables += std::string(value) + "\r\n";
  }
  const std::string tail(static_cast<size_t>(state.range(0)) << 20, '\n');
  for (auto _ : state) {
    state.PauseTiming();
    folder.Write("bench.tvs", variables + tail);  // the release before cut it off
    state.ResumeTiming();
    const long before = ResidentBytes();
    const int32_t id = Load(folder.Character());
    state.counters["resident_growth_kb"] = static_cast<double>(ResidentBytes() - before) / 1024;
    if (id == 0) state.SkipWithError("load failed");
    state.PauseTiming();
    Lib().unload(id);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadWithHugeVariablesTail)->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond);

// Think through the export on a character whose knowledge is 100,000 B
// entries with Japanese patterns of one to three words, some with classes,
// alternatives or optional parts. The utterances share characters with the
// patterns; about half of them match an entry.
class LargeBFolder {
 public:
  explicit LargeBFolder(int entries) {
    std::mt19937 rng(7);
    std::u16string text;
    for (int i = 0; i < entries; ++i) {
      text += Pattern(rng) + u"," + u"そうなんだ" + Word(rng) + u"\r\n";
    }
    FFolder.Write("talk.txt", kiv::platform::UnicodeToAnsi(text));
    FFolder.Write("large.chr",
                  "version\r\n210\r\nname\r\nlarge\r\nfolder\r\n\r\ndatab2\r\ntalk.txt\r\n");
    for (int i = 0; i < 64; ++i) {
      std::u16string utterance = u"ねえ、" + Word(rng) + u"の" + Word(rng) + u"について話そう";
      FUtterances.push_back(kiv::platform::UnicodeToAnsi(utterance));
    }
  }
  std::string Character() const { return (FFolder.Path() / "large.chr").string(); }
  const std::vector<std::string>& Utterances() const { return FUtterances; }

 private:
  static std::u16string Word(std::mt19937& rng) {
    static const std::u16string alphabet =
        u"天気雨晴風雪春夏秋冬朝昼夜空海山川花木森鳥猫犬魚星月日本語学校先生友達家族料理音楽映画旅"
        u"行仕事"
        u"アイウエオカキクケコサシスセソタチツテト";
    std::u16string word;
    for (int n = 2 + static_cast<int>(rng() % 2); n > 0; --n)
      word += alphabet[rng() % alphabet.size()];
    return word;
  }
  static std::u16string Pattern(std::mt19937& rng) {
    switch (rng() % 10) {
      case 0:
        return Word(rng) + u"[" + Word(rng) + u"]";
      case 1:
        return std::u16string(u"(").append(Word(rng)) + u"|" + Word(rng) + u")";
      default: {
        std::u16string pattern = Word(rng);
        if (rng() % 3 == 0) pattern += Word(rng);
        return pattern;
      }
    }
  }
  kiv::bench::TBenchFolder FFolder{"largeb"};
  std::vector<std::string> FUtterances;
};

void BM_ThinkExportLargeB(benchmark::State& state) {
  LargeBFolder folder(static_cast<int>(state.range(0)));
  int32_t id = Load(folder.Character());
  if (id == 0) state.SkipWithError("load failed");
  std::size_t turn = 0, answered = 0;
  for (auto _ : state) {
    int32_t size;
    void* block = Block(folder.Utterances()[turn++ % folder.Utterances().size()], size);
    void* answer = Lib().think(id, block, &size, KIV_ALL_DATA);
    if (size > 1) ++answered;
    std::free(answer);
  }
  state.counters["answered_share"] = turn ? static_cast<double>(answered) / turn : 0;
  Lib().unload(id);
}
BENCHMARK(BM_ThinkExportLargeB)
    ->Arg(1000)
    ->Arg(100000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
