#!/usr/bin/env bash
# Builds the engine library and the demonstration window if needed, then
# opens the window with the bundled sample character loaded. The sample is
# copied to build/sample first, so the variables file it writes stays out of
# the source tree. Arguments go on to kivdemo (--say TEXT, --script TEXT,
# --strip, --screenshot FILE, more character files; see demo/main.cpp).
# Without a display (no DISPLAY or WAYLAND_DISPLAY) the window opens in a
# virtual X server, which is useful with --screenshot.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
"$root/scripts/install-deps.sh"
if [ ! -f build/demo/Makefile ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build --target kiv kivdemo -j"$(nproc)"

mkdir -p build/sample
cp -rn samples/hiyori/. build/sample/
demo=(build/demo/kivdemo "$@" "$root/build/sample/hiyori.chr")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run-demo.sh: no display; starting the window in a virtual X server" >&2
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "${demo[@]}"
fi
exec "${demo[@]}"
