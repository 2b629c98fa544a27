#!/usr/bin/env bash
# Builds the project and starts the demo. Installs missing Debian packages first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLYTH_BUILD_TESTS=OFF
cmake --build "$build" -j"$(nproc)"
if [[ -x "$build/demo/Demo" ]]; then
  exec "$build/demo/Demo"
fi
# Until the demo program exists: render the sample picture headlessly.
mkdir -p "$root/out"
"$build/tools/sample_render" "$root/out/sample.png"
echo "Wrote $root/out/sample.png"
