#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and
# runs each for a bounded time. Usage: scripts/fuzz.sh [SECONDS [TARGET...]]
#   SECONDS  per target (default 20); TARGET one of fuzz_bmp, fuzz_form, fuzz_raster (default all)
# The build folder is build/fuzz (under LYTH_BUILD_DIR when that is set); LYTH_WERROR=ON makes
# warnings errors (scripts/test.sh sets it). Each target works in its own scratch folder under
# LYTH_FUZZ_DIR (default: a new folder under /tmp), which holds the growing corpus and every
# finding (crash-*, leak-*, timeout-*, oom-*, slow-unit-*); the seeds in the tree
# (tests/fuzz/corpus, the project's form files) are only read. Exits non-zero when a target finds
# something; the finding's path is printed, and it replays with
#   build/fuzz/tests/fuzz/<target> <finding>
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
builds=${LYTH_BUILD_DIR:-$root/build}
seconds=${1:-20}
shift || true
targets=("$@")
[[ ${#targets[@]} -eq 0 ]] && targets=(fuzz_bmp fuzz_form fuzz_raster)

# -O1 with line tables only (-g1): all the sanitizers' reports need, and cheaper to compile than
# RelWithDebInfo (-O2 -g), as in the sanitized build of scripts/test.sh.
build="$builds/fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Sanitized \
  -DCMAKE_CXX_FLAGS_SANITIZED="-O1 -g1" -DCMAKE_C_FLAGS_SANITIZED="-O1 -g1" \
  -DLYTH_BUILD_FUZZ=ON -DLYTH_SANITIZE=ON -DLYTH_BUILD_TESTS=OFF \
  -DLYTH_WERROR="${LYTH_WERROR:-OFF}" >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

scratch=${LYTH_FUZZ_DIR:-}
own_scratch=0
if [[ -z "$scratch" ]]; then
  scratch=$(mktemp -d /tmp/lyth-fuzz.XXXXXX)
  own_scratch=1
fi
failed=0
# Each target is one process on one core: they run side by side, as many at once as there are
# cores, each for its SECONDS; the reports come in the targets' order once all have ended.
jobs=$(nproc)
run_target() {
  local target=$1 dir="$scratch/$1" max_len
  mkdir -p "$dir/corpus" "$dir/seeds"
  # -max_len: form text deep enough to pass the reader's nesting limit (256 objects take about
  # 6 KB), whole small BMP files, and maps and canvases of up to 48 x 48 pixels for the raster.
  case $target in
    fuzz_bmp)
      cp "$root"/tests/fuzz/corpus/bmp/*.bmp "$dir/seeds/"
      max_len=65536
      ;;
    fuzz_form)
      cp "$root"/tests/fuzz/corpus/form/* "$root"/demo/Main.lfm "$dir/seeds/"
      find "$root/tests/data" -name '*.lfm' -exec cp {} "$dir/seeds/" \;
      cp "$root"/tests/data/*.txt "$dir/seeds/"
      max_len=32768
      ;;
    fuzz_raster)
      cp "$root"/tests/fuzz/corpus/raster/* "$dir/seeds/"
      max_len=16384
      ;;
  esac
  local status=0
  "$build/tests/fuzz/$target" -max_total_time="$seconds" -max_len="$max_len" \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$dir/" \
    "$dir/corpus" "$dir/seeds" >"$dir/log.txt" 2>&1 || status=$?
  echo "$status" >"$dir/status"
}
for target in "${targets[@]}"; do
  case $target in
    fuzz_bmp | fuzz_form | fuzz_raster) ;;
    *)
      echo "unknown fuzz target $target" >&2
      exit 2
      ;;
  esac
done
running=0
for target in "${targets[@]}"; do
  if ((running == jobs)); then
    wait -n || true
    running=$((running - 1))
  fi
  run_target "$target" &
  running=$((running + 1))
done
wait
for target in "${targets[@]}"; do
  dir="$scratch/$target"
  echo "== $target, $seconds s (corpus and findings in $dir)"
  if [[ $(cat "$dir/status" 2>/dev/null) != 0 ]]; then
    failed=1
    tail -n 40 "$dir/log.txt"
    echo "$target: finding in $dir:" $(ls "$dir" | grep -E '^(crash|leak|timeout|oom|slow-unit)-' || true) >&2
  else
    grep -E '^#[0-9]+ *DONE|stat::number_of_executed_units' "$dir/log.txt" || true
  fi
done
# A scratch folder of our own goes when nothing was found; findings stay for replaying.
[[ $failed -eq 0 && $own_scratch -eq 1 ]] && rm -rf "$scratch"
exit $failed
