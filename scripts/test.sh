#!/usr/bin/env bash
# The whole test run, as CI does it (.ci/run):
#   1. the layering check (scripts/check-layers.py: includes and links against README's floors);
#   2. the full build with AddressSanitizer and UndefinedBehaviorSanitizer, every test (X11 ones
#      under a private Xvfb);
#   3. a headless-only build (-DLYTH_X11=OFF, plain Debug), every test it has;
#   4. a bounded fuzzing run (scripts/fuzz.sh: a clang build, 30 seconds for each target);
#   5. the installed pack (scripts/test-install.sh: headers alone, the examples against the
#      installed package and pkg-config, the Debian package).
# The build folders are build/test, build/test-nox11, build/fuzz and build/test-install (under
# LYTH_BUILD_DIR when that is set).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
builds=${LYTH_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
jobs=$(nproc)

echo "== layering check"
python3 "$root/scripts/check-layers.py" "$root"

echo "== full build (sanitizers)"
build="$builds/test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLYTH_SANITIZE=ON
cmake --build "$build" -j"$jobs"
(cd "$build" && ctest --output-on-failure -j"$jobs")

echo "== headless-only build (LYTH_X11=OFF)"
nox11="$builds/test-nox11"
cmake -S "$root" -B "$nox11" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLYTH_X11=OFF
cmake --build "$nox11" -j"$jobs"
(cd "$nox11" && ctest --output-on-failure -j"$jobs")

echo "== fuzzing (bounded)"
LYTH_BUILD_DIR="$builds" "$root/scripts/fuzz.sh" 30 fuzz_bmp fuzz_form fuzz_raster

echo "== installed pack (install, examples, Debian package)"
LYTH_BUILD_DIR="$builds" "$root/scripts/test-install.sh"
