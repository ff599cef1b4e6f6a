#!/usr/bin/env bash
# The C# host of examples/csharp, built with Mono's compiler and run against
# the engine library on a working copy of the sample character:
#   csharp-example.sh MCS MONO LIBKIV WORKDIR
# It must load the character, read and set properties, expand a script and
# answer a greeting in the character's name, and release it.
set -euo pipefail
mcs=$1 mono=$2 library=$3 work=$4
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
rm -rf "$work"
mkdir -p "$work/lib"
cp -r "$source_dir/samples/shiori" "$work/sample"
# DllImport("kiv") finds libkiv.so on the library path.
ln -s "$library" "$work/lib/libkiv.so"
"$mcs" -nologo -out:"$work/example.exe" "$source_dir/examples/csharp/Kiv.cs" \
  "$source_dir/examples/csharp/Example.cs"
out="$(printf 'こんにちは\n' | LD_LIBRARY_PATH="$work/lib" "$mono" "$work/example.exe" \
  "$work/sample/shiori.chr")"
printf '%s\n' "$out"
[ "$(sed -n 1p <<<"$out")" = "ゆうさん、3" ] || { echo "FAIL: the expansion" >&2; exit 1; }
[[ "$(sed -n 2p <<<"$out")" == 栞:\ ?* ]] || { echo "FAIL: no answer from 栞" >&2; exit 1; }
[ -n "$(find "$work/sample" -name '*.tvs')" ] ||
  { echo "FAIL: no variables file written on release" >&2; exit 1; }
echo "ok"
