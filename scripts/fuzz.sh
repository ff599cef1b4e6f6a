#!/usr/bin/env bash
# Runs a libFuzzer campaign: scripts/fuzz.sh TARGET [SECONDS]
#   TARGET   one of the targets under fuzz/ (fuzz_pattern, fuzz_texts,
#            fuzz_data_file, fuzz_character, fuzz_expand_tags, fuzz_exports),
#            or "all" for each in turn
#   SECONDS  how long each target runs (default 600)
# Builds the targets with clang in build-fuzz/ (KIV_FUZZ), starts from the
# seed corpus in fuzz/corpus/TARGET and keeps what it finds in
# build-fuzz/corpus/TARGET, so the repository's seeds stay small. Any crash,
# sanitizer report, leak, input slower than a second or memory above 2 GB
# stops the run with a failure; the input is saved as
# build-fuzz/artifacts/TARGET-crash-... (replay it by passing the file to
# build-fuzz/fuzz/TARGET), and belongs in the ordinary tests once fixed.
# The targets run side by side, as many at once as there are processors
# (FUZZ_PARALLEL), each writing build-fuzz/logs/TARGET.log.
# FUZZ_FLAGS adds libFuzzer flags (for example -jobs=2 -workers=2).
set -euo pipefail
cd "$(dirname "$0")/.."
targets=(fuzz_pattern fuzz_texts fuzz_data_file fuzz_character fuzz_expand_tags fuzz_exports)
target=${1:?usage: scripts/fuzz.sh TARGET|all [SECONDS]}
seconds=${2:-600}
if [ "$target" = all ]; then
  selected=("${targets[@]}")
else
  selected=("$target")
fi

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DKIV_FUZZ=ON -DKIV_BUILD_TESTS=OFF -DKIV_BUILD_BENCH=OFF -DKIV_WERROR=ON "${launcher[@]}" >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${selected[@]}"

mkdir -p build-fuzz/artifacts build-fuzz/logs
# fuzz_one TARGET: one campaign; its output goes to build-fuzz/logs/TARGET.log.
fuzz_one() {
  local t=$1
  mkdir -p "build-fuzz/corpus/$t"
  local dict=()
  [ -f "fuzz/$t.dict" ] && dict=(-dict="fuzz/$t.dict")
  # Leaks are checked; a slow input is one over a second, as the engine
  # bounds every operation far below that. Tag expansion is the exception:
  # its own bounds allow about a second of work in an optimised build (a
  # value that reproduces itself is re-read up to 250,000 times), which the
  # sanitizers and the coverage counters stretch several times, so the
  # targets that expand scripts allow ten.
  local timeout=1
  case $t in fuzz_expand_tags | fuzz_character | fuzz_exports) timeout=10 ;; esac
  ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=64 UBSAN_OPTIONS=print_stacktrace=1 \
    "build-fuzz/fuzz/$t" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout="$timeout" \
    -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$t-" "${dict[@]}" \
    ${FUZZ_FLAGS:-} "build-fuzz/corpus/$t" "fuzz/corpus/$t" >"build-fuzz/logs/$t.log" 2>&1
}

# As many campaigns at once as there are processors (FUZZ_PARALLEL changes
# that); each one's end is reported as it comes, its whole log when it failed.
parallel=${FUZZ_PARALLEL:-$(nproc)}
declare -A running=()
failed=0
reap() {
  local id
  local rc=0
  wait -n -p id || rc=$?
  local t=${running[$id]}
  unset "running[$id]"
  if ((rc == 0)); then
    echo "== $t: passed ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' \
      "build-fuzz/logs/$t.log" | grep -o '[0-9]*$') runs)"
  else
    echo "== $t: FAILED (build-fuzz/logs/$t.log):"
    cat "build-fuzz/logs/$t.log"
    failed=1
  fi
}
for t in "${selected[@]}"; do
  ((${#running[@]} < parallel)) || reap
  echo "== $t: ${seconds}s (build-fuzz/logs/$t.log)"
  fuzz_one "$t" &
  running[$!]=$t
done
while ((${#running[@]})); do reap; done
exit "$failed"
