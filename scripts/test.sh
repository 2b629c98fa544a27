#!/usr/bin/env bash
# The whole test run, as CI does it (.ci/run):
#   1. the layering check (scripts/check-layers.py: includes and links against README's floors);
#   2. the full build with AddressSanitizer and UndefinedBehaviorSanitizer, every test (X11 ones
#      under a private Xvfb);
#   3. a headless-only build (-DLYTH_X11=OFF, plain Debug), every test it has.
# The build folders are build/test and build/test-nox11 (under LYTH_BUILD_DIR when that is set).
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
