// The names of the safe write's temporary files (TextFile.h): each lies in
// the folder of the file it will replace and is named
// ".kiv-<process id>-<number>-<number>.tmp", so that a later write there can
// tell the engine's own temporary files from every other file, and ask
// whether the process that wrote one still lives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kiv::platform {

// The name (no folder) of a temporary file of process Pid; Salt and Counter
// keep the names of one process, and of processes that reuse its id, apart.
std::string TemporaryFileName(std::uint64_t Pid, std::uint64_t Salt, std::uint64_t Counter);

// The process id a temporary file's name carries; 0 for a name of any other
// form.
std::uint64_t TemporaryFileWriter(std::string_view Name);

}  // namespace kiv::platform
