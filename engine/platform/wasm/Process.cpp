// WebAssembly: a page or a JavaScript host has no processes to start, so no
// program ever starts. SHELL:, ENTRUST and RESULT then answer as they do for a
// character that may not execute anything, whatever "allowexecute" says.
#include "platform/Process.h"

namespace kiv::platform {

struct TProcess::TImpl {};

TProcess::TProcess() = default;
TProcess::TProcess(std::unique_ptr<TImpl> impl) : FImpl(std::move(impl)) {}
TProcess::~TProcess() = default;
TProcess::TProcess(TProcess&& other) noexcept = default;
TProcess& TProcess::operator=(TProcess&& other) noexcept = default;

int TProcess::Id() const { return -1; }

int TProcess::ExitCode() const { return -1; }

TWaitResult TProcess::WaitFor(int) { return TWaitResult::Failed; }

void TProcess::Close() { FImpl.reset(); }

TProcess StartProgram(std::u16string_view, std::u16string_view) { return {}; }

bool ShellOpen(std::u16string_view, std::u16string_view) { return false; }

}  // namespace kiv::platform
