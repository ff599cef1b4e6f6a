#!/usr/bin/env bash
# Builds the engine as WebAssembly with Debian's Emscripten into build-wasm/
# (build-wasm/wasm/kiv.js and kiv.wasm) and copies the module into the npm
# package (js/module/). Installs Emscripten and Node first when missing
# (scripts/install-deps.sh wasm).
#
# Debian's Emscripten brings its system libraries prebuilt in a frozen cache
# of its own (nothing is built into it or downloaded, so no Emscripten ports
# are used), and its optimiser needs NODE_PATH to find Debian's acorn.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh wasm
export NODE_PATH=/usr/share/nodejs
werror=OFF
[ "${KIV_WERROR:-}" = ON ] && werror=ON
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
emcmake cmake -S . -B build-wasm -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O2 \
  -DKIV_BUILD_TESTS=OFF -DKIV_BUILD_BENCH=OFF -DKIV_BUILD_DEMO=OFF -DKIV_WERROR="$werror" \
  "${launcher[@]}" >/dev/null
cmake --build build-wasm -j"$(nproc)" --target kiv_wasm
mkdir -p js/module
cp build-wasm/wasm/kiv.js js/module/kiv.js
cp build-wasm/wasm/kiv.wasm js/module/kiv.wasm
echo "build-wasm/wasm/kiv.wasm: $(stat -c %s build-wasm/wasm/kiv.wasm) bytes, $(gzip -9c build-wasm/wasm/kiv.wasm | wc -c) gzipped"
