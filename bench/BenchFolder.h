// A folder of files for one benchmark: under the temporary folder, named by
// its tag and the process so that runs side by side never meet, and removed
// with all it holds when the benchmark is done. Files are written as given:
// a benchmark passes the code page 932 bytes the engine reads.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace kiv::bench {

class TBenchFolder {
 public:
  explicit TBenchFolder(const std::string& Tag)
      : FPath(std::filesystem::temp_directory_path() /
              ("kiv-bench-" + Tag + "-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(FPath);
  }
  ~TBenchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
  }
  TBenchFolder(const TBenchFolder&) = delete;
  TBenchFolder& operator=(const TBenchFolder&) = delete;

  const std::filesystem::path& Path() const { return FPath; }

  // Writes Bytes to the file at Relative, making its folders first.
  void Write(const std::string& Relative, const std::string& Bytes) const {
    const std::filesystem::path file = FPath / Relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << Bytes;
  }

 private:
  std::filesystem::path FPath;
};

}  // namespace kiv::bench
