#!/usr/bin/env bash
# The whole test run, as CI does it (.ci/run):
#   1. the layering check (scripts/check-layers.py: includes and links against README's floors);
#      the API reference (scripts/docs.sh: Doxygen over the public headers, any warning fails);
#   2. the full build with AddressSanitizer and UndefinedBehaviorSanitizer (-O1, the tests at
#      -O0), every test (X11 ones under a private Xvfb);
#   3. a headless-only build (-DLYTH_X11=OFF -DLYTH_WAYLAND=OFF, -O1, the tests at -O0), every
#      test it has;
#   4. a bounded fuzzing run (scripts/fuzz.sh: a clang build, 30 seconds for each target);
#   5. the default build as a user makes it (Release at -O3, shared libraries, tests on), every
#      test, so that the vector paths run their tests as they are shipped;
#   6. the installed pack (scripts/test-install.sh, in the default build's folder: headers
#      alone, the examples against the installed package and pkg-config, the Debian packages).
# The build folders are build/test, build/test-nox11, build/fuzz and build/release (under
# LYTH_BUILD_DIR when that is set).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
builds=${LYTH_BUILD_DIR:-$root/build}
# Warnings are errors in every build of this run, those of fuzz.sh and test-install.sh included
# (they read LYTH_WERROR); a user's or a packager's build only shows them.
export LYTH_WERROR=ON

# Each part says how long it took when the next one starts; the list comes again at the end,
# also when a part fails.
started=$SECONDS
part_started=$SECONDS
part_name=
times=()
part() {
  if [[ -n "$part_name" ]]; then
    times+=("$(printf '%5d s  %s' $((SECONDS - part_started)) "$part_name")")
    echo "   (${part_name}: $((SECONDS - part_started)) s)"
  fi
  part_name=$1
  part_started=$SECONDS
  [[ -z "$part_name" ]] || echo "== $part_name"
}
summary() {
  local status=$?
  if [[ -n "$part_name" ]]; then
    times+=("$(printf '%5d s  %s (failed)' $((SECONDS - part_started)) "$part_name")")
  fi
  echo "== $([[ $status -eq 0 ]] && echo passed || echo failed) in $((SECONDS - started)) s:"
  [[ ${#times[@]} -eq 0 ]] || printf '%s\n' "${times[@]}"
}
trap summary EXIT

part "dependencies (scripts/install-deps.sh)"
"$root/scripts/install-deps.sh"
jobs=$(nproc)

part "layering check"
python3 "$root/scripts/check-layers.py" "$root"

part "API reference (scripts/docs.sh)"
LYTH_BUILD_DIR="$builds" "$root/scripts/docs.sh"

# The sanitized build compiles the code at -O1 with line tables only (-g1), all the sanitizers'
# reports need, and the test programs at -O0: with RelWithDebInfo (-O2 -g) it took about three
# times as long, most of it in the tests' own cases. The optimiser's warnings at -O3 come from
# the default build (part 5).
part "full build (sanitizers)"
build="$builds/test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Sanitized \
  -DCMAKE_CXX_FLAGS_SANITIZED="-O1 -g1" -DLYTH_SANITIZE=ON -DLYTH_TEST_CXX_FLAGS=-O0 \
  -DLYTH_WERROR=ON
cmake --build "$build" -j"$jobs"
part "full build: tests"
(cd "$build" && ctest --output-on-failure -j"$jobs")

# Without debugging information: this build is here to show that everything builds and passes
# without a window system, not to be debugged. The code at -O1 (at -O0 the hostile forms' test
# alone ran for 50 s of the part's 90 on two cores), the test programs at -O0, the cheapest to
# compile.
part "headless-only build (LYTH_X11=OFF, LYTH_WAYLAND=OFF)"
nox11="$builds/test-nox11"
cmake -S "$root" -B "$nox11" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g0" \
  -DLYTH_TEST_CXX_FLAGS=-O0 -DLYTH_X11=OFF -DLYTH_WAYLAND=OFF -DLYTH_WERROR=ON
cmake --build "$nox11" -j"$jobs"
part "headless-only build: tests"
(cd "$nox11" && ctest --output-on-failure -j"$jobs")

part "fuzzing (bounded)"
LYTH_BUILD_DIR="$builds" "$root/scripts/fuzz.sh" 30 fuzz_bmp fuzz_form fuzz_raster

# The default configuration, as `cmake -B build` makes it, with warnings as errors. It is also
# the build scripts/test-install.sh installs and packages, so it is configured for the prefix
# /usr as a packager does (GNUInstallDirs then picks the multiarch library folder) and builds the
# API reference; neither changes what is compiled.
part "default build (Release, shared libraries, tests)"
release="$builds/release"
cmake -S "$root" -B "$release" -G Ninja -DLYTH_WERROR=ON -DCMAKE_INSTALL_PREFIX=/usr -DLYTH_DOCS=ON
cmake --build "$release" -j"$jobs"
part "default build: tests"
(cd "$release" && ctest --output-on-failure -j"$jobs")

part "installed pack (install, examples, Debian packages)"
LYTH_BUILD_DIR="$builds" LYTH_INSTALL_BUILD="$release" "$root/scripts/test-install.sh"

part ""
