#!/bin/sh
# Runs Windows programs under wine in the build's own wine prefix, quietly:
#   wine-run.sh WINE PREFIX --prepare     makes the prefix and starts a session
#   wine-run.sh WINE PREFIX --finish      ends the session
#   wine-run.sh WINE PREFIX PROGRAM ARGS  runs the program in the session
# The session (a persistent wineserver with wine's own services) is started
# once for the whole test run, so that no program under test starts while wine
# is still booting its services around it.
# A program that exits with code 3 has stalled (tests/windows/Host.cpp): it
# runs once more in a fresh session, and the stall is reported either way.
set -eu
wine=$1
export WINEPREFIX="$2"
shift 2
export WINEDEBUG=-all
# No Mono or Gecko installer: the tests run console programs only.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
server=$(dirname "$wine")/wineserver
[ -x "$server" ] || server=wineserver

start_session() {
  "$server" -k >/dev/null 2>&1 || true
  "$server" -w >/dev/null 2>&1 || true
  mkdir -p "$WINEPREFIX"
  # Kept until --finish; its output must not hold the test runner's pipes.
  "$server" -p </dev/null >/dev/null 2>&1
  "$wine" wineboot -i </dev/null >/dev/null 2>&1 || true
}

case "${1:-}" in
--prepare)
  start_session
  exit 0
  ;;
--finish)
  "$server" -k >/dev/null 2>&1 || true
  exit 0
  ;;
esac

status=0
"$wine" "$@" || status=$?
if [ "$status" -eq 3 ]; then
  echo "wine-run.sh: $1 stalled; running it once more in a fresh wine session" >&2
  start_session
  status=0
  "$wine" "$@" || status=$?
fi
exit "$status"
