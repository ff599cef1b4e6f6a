#!/usr/bin/env bash
# Builds the kiv command quietly (one line per stage; a stage's own output is
# shown only when it fails), then talks to the bundled sample character with
# "kiv chat". Options go on to kiv chat (kiv chat --help lists them).
#
# The sample is talked to in a working copy, build/sample, so its variables
# file (.tvs) never lands in the source tree and survives from one run to the
# next. The copy is refreshed whenever the files under samples/ change (a
# checksum of them is kept beside it); the variables file is left alone.
#
# At a terminal the conversation is yours (end it with Ctrl-D or :quit);
# otherwise each line of standard input is one utterance.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

log="$(mktemp)"
trap 'rm -f "$log"' EXIT
stage() {
  local what="$1"
  shift
  printf '%s ... ' "$what" >&2
  if "$@" >"$log" 2>&1; then
    echo ok >&2
  else
    echo FAILED >&2
    cat "$log" >&2
    exit 1
  fi
}

stage "installing the packages the build needs" scripts/install-deps.sh
if [ ! -f build/CMakeCache.txt ]; then
  stage "configuring build/" cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
stage "building kiv" cmake --build build --target kiv_tool -j"$(nproc)"

sample_dir="${KIV_SAMPLE:-$(find samples -mindepth 1 -maxdepth 1 -type d | sort | head -n 1)}"
character="$(find "$sample_dir" -maxdepth 1 -name '*.chr' | sort | head -n 1)"
[ -n "$character" ] || { echo "no character file (*.chr) in $sample_dir" >&2; exit 1; }
copy=build/sample
sum="$(cd "$sample_dir" && find . -type f ! -name '*.tvs' -print0 | sort -z |
  xargs -0 sha256sum | sha256sum | cut -d' ' -f1)"
if [ ! -f "$copy/.sample-sum" ] || [ "$(cat "$copy/.sample-sum")" != "$sum" ]; then
  refresh() {
    mkdir -p "$copy"
    find "$copy" -type f ! -name '*.tvs' -delete
    tar -C "$sample_dir" --exclude='*.tvs' -cf - . | tar -C "$copy" -xf -
    echo "$sum" >"$copy/.sample-sum"
  }
  stage "refreshing the sample's working copy ($copy)" refresh
fi

if [ -t 0 ]; then
  echo "（話しかけてください。:help でコマンド一覧、終わるときは Ctrl-D）" >&2
fi
exec build/tools/kiv chat "$@" "$copy/$(basename "$character")"
