#!/usr/bin/env bash
# Builds the benchmarks in Release (-O3) and runs every figure of the performance table in one go:
# the map blend against pixman and the floor loop, the filters against memcpy, caption rebuilding
# against plain FreeType rendering, and the whole demo (form load and first paint, full repaint,
# PNG snapshot in memcpy units; peak RSS of the running window), and start-up from exec to the
# first complete frame on the X server against GTK 3 and Qt 5 windows. Not part of the tests.
#   scripts/bench.sh                             # 10 repetitions in random interleaving, medians
#   scripts/bench.sh --benchmark_repetitions=20  # extra arguments go to every benchmark program
# Without a DISPLAY the demo's window runs under its own Xvfb when Xvfb is installed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" --bench
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLYTH_BUILD_BENCH=ON \
  -DLYTH_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target bench_blend bench_filters bench_caption bench_demo \
  bench_accessibility bench_startup gtk3_peer qt5_peer bench_scale
args=(--benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
  --benchmark_min_time=0.05 --benchmark_report_aggregates_only=true "$@")
"$build/bench/bench_blend" "${args[@]}"
"$build/bench/bench_filters" "${args[@]}"
"$build/bench/bench_caption" "${args[@]}"
# The cold form load runs once per process, first; the rest repeat.
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null 2>&1; then
  "$root/tests/run-with-xvfb.sh" "$build/bench/bench_demo" "${args[@]}"
else
  "$build/bench/bench_demo" "${args[@]}"
fi
# The first frame with and without the look for an accessibility bus: without a session bus, and
# with one that has no accessibility bus.
env -u DBUS_SESSION_BUS_ADDRESS -u AT_SPI_BUS_ADDRESS "$build/bench/bench_accessibility" "${args[@]}"
if command -v dbus-run-session >/dev/null 2>&1; then
  env -u AT_SPI_BUS_ADDRESS dbus-run-session -- "$build/bench/bench_accessibility" "${args[@]}"
fi
# Forms of 1 000, 5 000 and 20 000 labels, check boxes and textured panels, above the empty form.
"$build/bench/bench_scale" --rounds 5
# Start-up: the demo and its two peers, 20 interleaved rounds, on a display of its own. Every
# program is started through env (the same small cost for each): the demo with its font cache
# file of the last run (the start a user makes every day), and once without it, as the first start
# after fonts or their configuration changed (DemoNoCache, LYTH_FONT_CACHE=off).
env=$(command -v env)
startup=("$build/bench/bench_startup" --runs 20 "Demo=$env,$build/demo/Demo"
  "DemoNoCache=$env,LYTH_FONT_CACHE=off,$build/demo/Demo"
  "GTK3=$env,$build/bench/peers/gtk3_peer" "Qt5=$env,$build/bench/peers/qt5_peer")
if command -v Xvfb >/dev/null 2>&1; then
  "$root/tests/run-with-xvfb.sh" "${startup[@]}"
fi
