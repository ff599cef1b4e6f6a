#!/bin/sh
# Runs a Windows program under wine in the build's own wine prefix, quietly:
#   wine-run.sh WINE PREFIX --prepare     makes the prefix (once per test run)
#   wine-run.sh WINE PREFIX PROGRAM ARGS  runs the program
set -eu
wine=$1
export WINEPREFIX="$2"
shift 2
export WINEDEBUG=-all
# No Mono or Gecko installer: the tests run console programs only.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
if [ "${1:-}" = --prepare ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w 2>/dev/null || true
  exit 0
fi
exec "$wine" "$@"
