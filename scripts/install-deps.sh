#!/usr/bin/env bash
# Installs the Debian packages one purpose needs, as root or through sudo
# when it is there, and nothing when they are all present:
#   scripts/install-deps.sh engine   the engine library and the kiv command (run-sample.sh)
#   scripts/install-deps.sh demo     those and the demonstration window kivdemo (run-demo.sh)
#   scripts/install-deps.sh wasm     the engine as WebAssembly and the playground's browser test (test-wasm.sh)
#   scripts/install-deps.sh all      everything the tests need (test.sh; the default)
# It first says in one line what it installs. --list PURPOSE prints that
# line only.
set -euo pipefail

# libedit for kiv chat's line editing, nlohmann-json (header only) for kiv lsp.
engine=(g++ cmake make libedit-dev nlohmann-json3-dev)
# The window, and a virtual X server and a font for Japanese to run it
# without a display.
demo=(qt6-base-dev xvfb xauth fonts-noto-cjk)
# GoogleTest, Google Benchmark, pkg-config for the installed engine's test;
# clang for fuzzing; the cross compilers of kiv.dll and wine to run its tests;
# Mono for the C# host example; genhtml (lcov) draws the coverage of kiv replay.
tests=(libgtest-dev libbenchmark-dev pkg-config clang libclang-rt-14-dev lcov
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64
  mono-mcs mono-runtime libmono-i18n-cjk4.0-cil)
# Emscripten for the WebAssembly module, Chromium and a font for Japanese for
# the playground's test. Node and npm are the machine's own when it has them
# (they need not be Debian's, and Debian's conflict with others), else Debian's.
wasm=(emscripten chromium fonts-noto-cjk)
command -v npm >/dev/null || wasm+=(nodejs npm)

list=0
if [ "${1:-}" = --list ]; then
  list=1
  shift
fi
purpose=${1:-all}
case $purpose in
  engine) what="the engine and kiv"; pkgs=("${engine[@]}") ;;
  demo) what="the engine, kiv and the demonstration window"; pkgs=("${engine[@]}" "${demo[@]}") ;;
  wasm) what="the engine as WebAssembly and the playground's test"; pkgs=("${wasm[@]}") ;;
  all) what="the engine, kiv, the demonstration window, WebAssembly and every test"
    pkgs=("${engine[@]}" "${demo[@]}" "${tests[@]}" "${wasm[@]}") ;;
  *) echo "usage: scripts/install-deps.sh [--list] [engine|demo|wasm|all]" >&2; exit 2 ;;
esac
line="packages for $what: ${pkgs[*]}"
if ((list)); then
  echo "$line"
  exit 0
fi
echo "install-deps.sh: $line" >&2

missing=()
for p in "${pkgs[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
