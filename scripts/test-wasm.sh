#!/usr/bin/env bash
# The WebAssembly stage: builds the module (scripts/build-wasm.sh) and the
# playground (web/dist), then runs the package's Node tests (the sample's
# transcript replayed through it as natively) and the playground's test in
# headless Chromium. Installs what it needs: Emscripten, Chromium, and the
# npm packages pinned by the package-lock.json files. The module is built
# with warnings as errors unless KIV_WERROR says otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
heading() { printf '\n==== %s ====\n' "$*"; }

heading "WebAssembly: the module (build-wasm/)"
KIV_WERROR="${KIV_WERROR:-ON}" ./scripts/build-wasm.sh
# Debian's Chromium for the browser test, with a font for Japanese.
missing=()
for p in chromium fonts-noto-cjk; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

heading "WebAssembly: the npm package's tests (js/)"
(cd js && node --test test/*.test.js)

heading "WebAssembly: the playground (web/dist) in headless Chromium"
(cd web && npm ci --no-audit --no-fund --loglevel=error && node build.js && node --test test/)
