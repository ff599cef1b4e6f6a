#!/usr/bin/env bash
# Installs what the build needs, builds from nothing, and runs every test:
# once in the normal build and once under AddressSanitizer +
# UndefinedBehaviorSanitizer; and cross-builds kiv.dll for Windows, whose
# tests run under wine; and builds with clang++ Release to check that the
# other compiler at full optimisation builds warning-free. Each stage begins with a heading.
set -euo pipefail
cd "$(dirname "$0")/.."
heading() { printf '\n==== %s ====\n' "$*"; }

heading "installing the packages the build needs"
"$(dirname "$0")/install-deps.sh"

jobs=$(nproc)
heading "configuring build/"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIV_WERROR=ON
heading "building build/"
cmake --build build -j"$jobs"
heading "running the tests (build/)"
ctest --test-dir build --output-on-failure -j"$jobs"

heading "kiv.dll for both Windows targets (the 64-bit one's tests under wine)"
KIV_WERROR=ON "$(dirname "$0")/build-windows.sh"

heading "configuring build-asan/ (ASan + UBSan)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKIV_SANITIZE=ON -DKIV_BUILD_BENCH=OFF -DKIV_WERROR=ON
heading "building build-asan/"
cmake --build build-asan -j"$jobs"
heading "running the tests (build-asan/)"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

heading "ThreadSanitizer: external programs and their watchers (build-tsan/)"
# ThreadSanitizer over the tests that start external programs and watch them
# (the only threads the engine starts): the process layer and the execution
# tags, built alone in build-tsan.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DKIV_TSAN=ON -DKIV_BUILD_BENCH=OFF -DKIV_WERROR=ON
cmake --build build-tsan -j"$jobs" --target kiv_platform_tests kiv_script_tests
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
build-tsan/tests/kiv_platform_tests --gtest_filter='ProcessTest.*:ShellOpenTest.*'
build-tsan/tests/kiv_script_tests --gtest_filter='ExecuteTagsTest.*'
unset TSAN_OPTIONS

heading "fuzzing (build-fuzz/)"
# Coverage-guided fuzzing: each libFuzzer target under fuzz/ for 45 seconds
# from its seed corpus (clang, ASan + UBSan, leaks checked, an input over a
# second or 2 GB fails). scripts/fuzz.sh runs longer campaigns.
./scripts/fuzz.sh all "${KIV_FUZZ_SECONDS:-45}"

heading "clang++ Release, warnings as errors (build-clang/; built, not run)"
# The other compiler, optimised: built with warnings as errors, not run
# again (the same sources ran above).
cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ -DKIV_WERROR=ON
cmake --build build-clang -j"$jobs"

heading "all tests passed"
