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
# Refresh the data from the source tree; the variables file (shiori.tvs) is
# not in the source tree, so it survives from one run to the next.
cp -r samples/shiori/. build/sample/
chat=(build/tools/kivchat --library "$root/build/engine/libkiv.so")
if [ -t 0 ]; then
  echo "（話しかけてください。終わるときは Ctrl-D）"
  exec "${chat[@]}" "$@" build/sample/shiori.chr
fi
exec "${chat[@]}" "$@" \
  --say "" --say "ゆうです" --say "ミステリ" --say "12+30" --say "12+30" \
  --say "なぞなぞ" --say "ヒント" --say "降参" --say "今日は何日？" --say "おすすめは？" \
  --say "はい" --say "お茶" --say "紅茶" --say "何回目？" --say "さようなら" --say "うん" \
  build/sample/shiori.chr
