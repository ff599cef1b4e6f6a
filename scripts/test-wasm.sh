#!/usr/bin/env bash
# The WebAssembly stage: builds the module (scripts/build-wasm.sh) and the
# playground (web/dist), then runs the package's Node tests (the sample's
# transcript replayed through it as natively) and the playground's test in
# headless Chromium. Installs what it needs: Emscripten and Chromium
# (scripts/install-deps.sh wasm), and the npm packages pinned by the
# package-lock.json files. The module is built with warnings as errors unless
# KIV_WERROR says otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
heading() { printf '\n==== %s ====\n' "$*"; }

heading "WebAssembly: the module (build-wasm/)"
KIV_WERROR="${KIV_WERROR:-ON}" ./scripts/build-wasm.sh

heading "WebAssembly: the npm package's tests (js/)"
(cd js && node --test test/*.test.js)

heading "WebAssembly: the playground (web/dist) in headless Chromium"
(cd web && npm ci --no-audit --no-fund --loglevel=error && node build.js && node --test test/)
