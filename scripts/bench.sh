#!/usr/bin/env bash
# Builds the benchmarks in Release (-O3) and runs them: the map blend against pixman, then caption
# rebuilding against plain FreeType rendering. Extra arguments go to both benchmark programs, e.g.
#   scripts/bench.sh --benchmark_repetitions=20 --benchmark_enable_random_interleaving=true
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" --bench
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLYTH_BUILD_BENCH=ON \
  -DLYTH_BUILD_TESTS=OFF
cmake --build "$build" -j"$(nproc)" --target bench_blend bench_caption
"$build/bench/bench_blend" "$@"
"$build/bench/bench_caption" "$@"
