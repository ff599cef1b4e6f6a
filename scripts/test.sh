#!/usr/bin/env bash
# Installs what the build needs, builds from nothing, and runs every test:
# once in the normal build and once under AddressSanitizer +
# UndefinedBehaviorSanitizer. A third build, clang++ Release, only checks
# that the other compiler at full optimisation builds warning-free.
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

# The other compiler, optimised: built with warnings as errors, not run
# again (the same sources ran above).
cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ -DKIV_WERROR=ON
cmake --build build-clang -j"$jobs"
