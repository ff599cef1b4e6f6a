#!/usr/bin/env bash
# The test command: installs what the build needs, builds from nothing and
# runs every test, one stage after another, each under a heading that ends
# with how long it took (a summary of them all at the end):
#   the normal build (g++) and its tests;
#   kiv.dll for Windows, cross-built, its tests under wine;
#   clang++ with AddressSanitizer + UndefinedBehaviorSanitizer, every test
#     again (also the other compiler's warnings, as errors);
#   the engine as WebAssembly: the npm package's tests and the playground
#     in headless Chromium (scripts/test-wasm.sh);
#   the editor extension: its grammar tests and its .vsix
#     (scripts/test-vscode.sh);
#   ThreadSanitizer over the tests labelled "threads" (tests/CMakeLists.txt);
#   each fuzz target for a short while.
# A stage that finds no test to run fails (ctest --no-tests=error), so a
# renamed suite or label cannot pass by running nothing.
#
# scripts/test.sh --quick: only the normal build and its tests, for a
# developer's loop.
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
case "${1:-}" in
  --quick) quick=1 ;;
  "") ;;
  *) echo "usage: scripts/test.sh [--quick]" >&2; exit 2 ;;
esac
jobs=$(nproc)
durations=()

# stage NAME FUNCTION: runs one stage under its heading, then says how long
# it took.
stage() {
  local name="$1" start=$SECONDS
  printf '\n==== %s ====\n' "$name"
  "$2"
  local took=$((SECONDS - start))
  local time
  time=$(printf '%dm%02ds' $((took / 60)) $((took % 60)))
  printf '==== %s: %s ====\n' "$name" "$time"
  durations+=("$(printf '%8s  %s' "$time" "$name")")
}

summary() {
  printf '\n==== all tests passed in %dm%02ds ====\n' $((SECONDS / 60)) $((SECONDS % 60))
  printf '%s\n' "${durations[@]}"
}

run_ctest() { ctest --no-tests=error --output-on-failure -j"$jobs" "$@"; }

packages() { scripts/install-deps.sh all; }

normal_build() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIV_WERROR=ON \
    -DKIV_BUILD_TESTS=ON -DKIV_BUILD_BENCH=ON
  cmake --build build -j"$jobs"
  run_ctest --test-dir build
}

windows() { KIV_WERROR=ON scripts/build-windows.sh; }

# The sanitizers need no benchmarks; a program no test runs under them
# (the window itself) is not built (demo/CMakeLists.txt).
asan() {
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DKIV_SANITIZE=ON -DKIV_BUILD_BENCH=OFF -DKIV_WERROR=ON
  cmake --build build-asan -j"$jobs"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_ctest --test-dir build-asan
}

# Only the tests that start threads (external programs and their watchers,
# the only threads the engine starts) are built: kiv_threads_tests, whose
# tests carry the label (tests/CMakeLists.txt names their files).
tsan() {
  cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DKIV_TSAN=ON -DKIV_BUILD_BENCH=OFF -DKIV_WERROR=ON
  cmake --build build-tsan -j"$jobs" --target kiv_threads_tests
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 run_ctest --test-dir build-tsan -L threads
}

# Coverage-guided fuzzing from the seed corpora (scripts/fuzz.sh runs longer
# campaigns).
fuzz() { scripts/fuzz.sh all "${KIV_FUZZ_SECONDS:-45}"; }

stage "installing the packages the build needs" packages
stage "the normal build (build/) and its tests" normal_build
if ((quick)); then
  summary
  exit 0
fi
stage "kiv.dll for both Windows targets (the 64-bit one's tests under wine)" windows
# After the normal build: its kiv replays each transcript natively first.
stage "the engine as WebAssembly, its npm package and the playground" scripts/test-wasm.sh
stage "the editor extension (editors/vscode/): grammar tests and its package" scripts/test-vscode.sh
stage "clang++ with ASan + UBSan (build-asan/), every test" asan
stage "ThreadSanitizer (build-tsan/), the tests labelled threads" tsan
stage "fuzzing (build-fuzz/), each target ${KIV_FUZZ_SECONDS:-45} s" fuzz
summary
