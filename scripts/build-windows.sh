#!/usr/bin/env bash
# Cross-builds kiv.dll for Windows hosts with mingw-w64 and tests it, for both
# targets:
#   build-windows-x86_64/engine/kiv.dll   64-bit hosts; its tests run under wine
#   build-windows-i686/engine/kiv.dll     32-bit hosts (cdecl exports); its
#                                         tables are checked, it is not run
# Options: --no-test builds only. KIV_WERROR=ON makes warnings errors.
# Needs the packages of scripts/install-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
test=1
[ "${1:-}" = --no-test ] && test=0

jobs=$(nproc)
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
for target in x86_64 i686; do
  dir=build-windows-$target
  cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-$target.cmake \
    -DCMAKE_BUILD_TYPE=Release -DKIV_WERROR="${KIV_WERROR:-OFF}" "${launcher[@]}"
  cmake --build "$dir" -j"$jobs"
  echo "built $dir/engine/kiv.dll"
  if ((test)); then
    ctest --test-dir "$dir" --output-on-failure --no-tests=error
  fi
done
