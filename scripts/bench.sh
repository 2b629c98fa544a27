#!/usr/bin/env bash
# Builds the benchmarks in Release (-O3) and runs them. Extra arguments go to the benchmark
# program, e.g. scripts/bench.sh --benchmark_filter=18x18 --benchmark_repetitions=5
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" --bench
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLYTH_BUILD_BENCH=ON \
  -DLYTH_BUILD_TESTS=OFF
cmake --build "$build" -j"$(nproc)" --target bench_blend
"$build/bench/bench_blend" "$@"
