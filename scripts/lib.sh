# Shared by the scripts that start a program on the bundled sample character
# (run-sample.sh, run-demo.sh). Source it from the project's top folder.

# stage WHAT COMMAND...: one line per stage; the command's own output is shown
# only when it fails, and then the script ends.
kiv_stage_log="$(mktemp)"
trap 'rm -f "$kiv_stage_log"' EXIT
stage() {
  local what="$1"
  shift
  printf '%s ... ' "$what" >&2
  if "$@" >"$kiv_stage_log" 2>&1; then
    echo ok >&2
  else
    echo FAILED >&2
    cat "$kiv_stage_log" >&2
    exit 1
  fi
}

# build_targets PURPOSE TARGET...: installs the packages of PURPOSE
# (scripts/install-deps.sh: engine or demo), configures build/ and builds the
# targets, quietly. A first configuration leaves out the tests and the
# benchmarks, which need packages of their own (scripts/test.sh turns them
# on); later ones keep the settings build/ has and find what was installed
# since (Qt, for the window).
build_targets() {
  local purpose="$1"
  shift
  stage "installing the $(scripts/install-deps.sh --list "$purpose")" scripts/install-deps.sh "$purpose"
  local first=()
  [ -f build/CMakeCache.txt ] || first=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIV_BUILD_TESTS=OFF -DKIV_BUILD_BENCH=OFF)
  stage "configuring build/" cmake -S . -B build "${first[@]}"
  stage "building $*" cmake --build build --target "$@" -j"$(nproc)"
}

# sample_character: refreshes the working copy of the sample in build/sample
# and sets $character to its character file there. The sample is talked to
# in that copy, so its variables file (.tvs) never lands in the source tree
# and survives from one run to the next. The copy is refreshed whenever the
# files under the sample's folder change (a checksum of them is kept beside
# it); the variables file is left alone. KIV_SAMPLE names another sample
# folder.
sample_character() {
  local sample_dir="${KIV_SAMPLE:-samples/shiori}"
  local source
  source="$(find "$sample_dir" -maxdepth 1 -name '*.chr' | sort | head -n 1)"
  [ -n "$source" ] || { echo "no character file (*.chr) in $sample_dir" >&2; exit 1; }
  local copy=build/sample
  sample_sum="$(cd "$sample_dir" && find . -type f ! -name '*.tvs' -print0 | sort -z |
    xargs -0 sha256sum | sha256sum | cut -d' ' -f1)"
  if [ ! -f "$copy/.sample-sum" ] || [ "$(cat "$copy/.sample-sum")" != "$sample_sum" ]; then
    refresh() {
      mkdir -p "$copy"
      find "$copy" -type f ! -name '*.tvs' -delete
      tar -C "$sample_dir" --exclude='*.tvs' -cf - . | tar -C "$copy" -xf -
      echo "$sample_sum" >"$copy/.sample-sum"
    }
    stage "refreshing the sample's working copy ($copy)" refresh
  fi
  character="$PWD/$copy/$(basename "$source")"
}
