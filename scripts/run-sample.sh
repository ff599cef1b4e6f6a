#!/usr/bin/env bash
# Builds the engine library and the console host if needed, then talks to the
# bundled sample character. The sample is copied to build/sample first, so
# the variables file it writes stays out of the source tree (and survives
# from one run to the next). Arguments go on to kivchat.
# With a terminal on standard input the conversation is yours; without one,
# a short scripted conversation is played.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
"$root/scripts/install-deps.sh"
if [ ! -x build/tools/kivchat ] || [ ! -f build/engine/libkiv.so ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build --target kiv kivchat -j"$(nproc)"

mkdir -p build/sample
cp -rn samples/hiyori/. build/sample/
chat=(build/tools/kivchat --library "$root/build/engine/libkiv.so")
if [ -t 0 ]; then
  echo "（話しかけてください。終わるときは Ctrl-D）"
  exec "${chat[@]}" "$@" build/sample/hiyori.chr
fi
exec "${chat[@]}" "$@" \
  --say "" --say "こんにちは" --say "元気？" --say "はい" --say "今日は何日？" \
  --say "好きなものは？" --say "ラーメン" --say "覚えてる？" --say "計算して" \
  --say "ありがとう" --say "おやすみ" --say "ねえ" --say "おきて" \
  build/sample/hiyori.chr
