#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (as root, or
# through sudo when it is there). Does nothing when they are all present.
set -euo pipefail
pkgs=(g++ cmake make pkg-config libgtest-dev libbenchmark-dev
  # coverage-guided fuzzing (fuzz/)
  clang libclang-rt-14-dev
  # line editing in kiv chat; genhtml draws the coverage of kiv replay
  libedit-dev lcov
  # kiv.dll for Windows (scripts/build-windows.sh) and wine to run its tests
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64
  # the demonstration window kivdemo (the engine needs no Qt); xvfb, xauth and
  # fonts-noto-cjk let its test run it in a virtual X server with a font for
  # Japanese
  qt6-base-dev xvfb xauth fonts-noto-cjk)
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
