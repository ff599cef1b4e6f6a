#!/usr/bin/env bash
# Installs what the build needs, builds from nothing, and runs every test:
# once in the normal build and once under AddressSanitizer +
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
"$(dirname "$0")/install-deps.sh"

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIV_WERROR=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKIV_SANITIZE=ON -DKIV_BUILD_BENCH=OFF -DKIV_WERROR=ON
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

# ThreadSanitizer over the tests that start external programs and watch them
# (the only threads the engine starts): the process layer and the execution
# tags, built alone in build-tsan.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DKIV_TSAN=ON -DKIV_BUILD_BENCH=OFF -DKIV_WERROR=ON
cmake --build build-tsan -j"$jobs" --target kiv_platform_tests kiv_script_tests
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
build-tsan/tests/kiv_platform_tests --gtest_filter='ProcessTest.*:ShellOpenTest.*'
build-tsan/tests/kiv_script_tests --gtest_filter='ExecuteTagsTest.*'
unset TSAN_OPTIONS

# Coverage-guided fuzzing: each libFuzzer target under fuzz/ for 45 seconds
# from its seed corpus (clang, ASan + UBSan, leaks checked, an input over a
# second or 2 GB fails). scripts/fuzz.sh runs longer campaigns.
./scripts/fuzz.sh all "${KIV_FUZZ_SECONDS:-45}"
