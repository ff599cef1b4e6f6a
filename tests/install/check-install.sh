#!/usr/bin/env bash
# Installs the built engine (and the kiv command) into a staging folder and
# builds a tiny C host against it twice, once through pkg-config and once through the CMake
# package, then runs both hosts.
#
# Usage: check-install.sh BUILD_DIR WORK_DIR CMAKE_COMMAND
set -euo pipefail
build=$1 work=$2 cmake=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix

"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log"
for f in include/kiv.h; do
  [ -f "$prefix/$f" ] || { echo "missing $f" >&2; exit 1; }
done
# The kiv command comes with the library when it was built, and runs from
# the prefix's bin folder (what the README puts on the PATH).
if [ -x "$build/tools/kiv" ]; then
  "$prefix/bin/kiv" --help >"$work/kiv-help.txt"
  grep -q '^  check ' "$work/kiv-help.txt" || { echo "bin/kiv does not run" >&2; exit 1; }
fi
lib=$(find "$prefix" -name 'libkiv.so.*.*' -print -quit)
[ -n "$lib" ] || { echo "no versioned libkiv.so" >&2; exit 1; }
soname=$(objdump -p "$lib" | awk '/SONAME/ {print $2}')
[[ $soname == libkiv.so.[0-9]* ]] || { echo "bad SONAME '$soname'" >&2; exit 1; }
libdir=$(dirname "$lib")
export LD_LIBRARY_PATH=$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}

# pkg-config, from the staged prefix.
export PKG_CONFIG_PATH=$libdir/pkgconfig
${CC:-cc} -o "$work/host-pc" "$here/host/host.c" $(pkg-config --cflags --libs kiv)
"$work/host-pc"

# find_package(kiv) -> kiv::kiv.
"$cmake" -S "$here/host" -B "$work/host-build" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_BUILD_TYPE=Release >"$work/host-configure.log"
"$cmake" --build "$work/host-build" >"$work/host-build.log"
"$work/host-build/host"
