#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (as root, or
# through sudo when it is there). Does nothing when they are all present.
set -euo pipefail
pkgs=(g++ clang cmake make pkg-config libgtest-dev libbenchmark-dev)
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
