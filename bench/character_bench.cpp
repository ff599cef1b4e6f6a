// Characters through the library's exports: Think on a character of about
// 2,000 entries, loading a character of 100,000 entries (time and resident
// memory per entry), and loading and releasing a small character beside 0,
// 10 and 100 others (its cost must not grow with them).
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

#include "kiv.h"

namespace {

namespace fs = std::filesystem;

struct Exports {
  Exports() {
    handle = dlopen(KIV_LIBRARY_PATH, RTLD_NOW);
    if (handle == nullptr) std::abort();
    load = reinterpret_cast<decltype(load)>(dlsym(handle, "LoadCharacter"));
    unload = reinterpret_cast<decltype(unload)>(dlsym(handle, "UnloadCharacter"));
    think = reinterpret_cast<decltype(think)>(dlsym(handle, "Think"));
  }
  void* handle;
  decltype(&::LoadCharacter) load;
  decltype(&::UnloadCharacter) unload;
  decltype(&::Think) think;
};

Exports& Lib() {
  static Exports exports;
  return exports;
}

void* Block(const std::string& text, int32_t& size) {
  size = static_cast<int32_t>(text.size() + 1);
  void* block = std::malloc(text.size() + 1);
  std::memcpy(block, text.c_str(), text.size() + 1);
  return block;
}

// A character folder under the temporary folder: `perSet` entries in each
// of the eight data sets, in `files` files per set.
class Folder {
 public:
  Folder(const std::string& tag, int perSet, int files = 1)
      : FPath(fs::temp_directory_path() / ("kiv-bench-" + tag + "-" + std::to_string(getpid()))) {
    fs::create_directories(FPath);
    const char* keys[] = {"data01", "data02", "dataa1", "dataa2",
                          "datab1", "datab2", "datac1", "datac2"};
    std::string chr = "version\r\n210\r\nname\r\nbench\r\nfolder\r\n\r\n";
    for (int set = 0; set < 8; ++set) {
      std::string list;
      for (int f = 0; f < files; ++f) {
        std::string name = std::string(keys[set]) + "-" + std::to_string(f) + ".txt";
        list += name + " ";
        WriteData(name, set, perSet / files, f * (perSet / files));
      }
      chr += std::string(keys[set]) + "\r\n" + list + "\r\n";
    }
    Write("bench.chr", chr);
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(FPath, ec);
  }
  std::string Character() const { return (FPath / "bench.chr").string(); }

 private:
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(FPath / name, std::ios::binary) << bytes;
  }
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
  fs::path FPath;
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

}  // namespace

BENCHMARK_MAIN();
