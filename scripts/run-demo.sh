#!/usr/bin/env bash
# Builds the engine library and the demonstration window quietly (one line
# per stage), then opens the window with the bundled sample character loaded,
# from its working copy in build/sample (scripts/lib.sh), so the variables
# file it writes stays out of the source tree. Arguments go on to kivdemo
# (--say TEXT, --script TEXT,
# --keep-remnants, --screenshot FILE, more character files; see demo/main.cpp).
# Without a display (no DISPLAY or WAYLAND_DISPLAY) the window opens in a
# virtual X server, which is useful with --screenshot.
set -euo pipefail
# Paths given to the script (arguments, KIV_SAMPLE) are the user's, relative
# to where it was started; it builds from the top folder, then returns there.
user_dir="$PWD"
[ -z "${KIV_SAMPLE:-}" ] || KIV_SAMPLE="$(realpath -m -- "$KIV_SAMPLE")"
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
. scripts/lib.sh
build_targets demo kiv kivdemo
sample_character
cd "$user_dir"
demo=("$root/build/demo/kivdemo" "$@" "$character")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run-demo.sh: no display; starting the window in a virtual X server" >&2
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "${demo[@]}"
fi
exec "${demo[@]}"
