#!/usr/bin/env bash
# Builds the kiv command quietly (one line per stage; a stage's own output is
# shown only when it fails), then talks to the bundled sample character with
# "kiv chat". Options go on to kiv chat (kiv chat --help lists them).
#
# The sample is talked to in a working copy, build/sample (scripts/lib.sh),
# so its variables file never lands in the source tree.
#
# At a terminal the conversation is yours (end it with Ctrl-D or :quit);
# otherwise each line of standard input is one utterance.
set -euo pipefail
# Paths given to the script (arguments, KIV_SAMPLE) are the user's, relative
# to where it was started; it builds from the top folder, then returns there.
user_dir="$PWD"
[ -z "${KIV_SAMPLE:-}" ] || KIV_SAMPLE="$(realpath -m -- "$KIV_SAMPLE")"
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

. scripts/lib.sh
build_targets engine kiv_tool
sample_character

if [ -t 0 ]; then
  echo "（話しかけてください。:help でコマンド一覧、終わるときは Ctrl-D）" >&2
fi
cd "$user_dir"
exec "$root/build/tools/kiv" chat "$@" "$character"
