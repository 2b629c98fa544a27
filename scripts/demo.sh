#!/usr/bin/env bash
# Builds the project and starts the demo in a real window. Installs missing Debian packages first.
# Without a display (WAYLAND_DISPLAY or DISPLAY) it renders the demo window headlessly to
# out/demo.png instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLYTH_BUILD_TESTS=OFF
cmake --build "$build" -j"$(nproc)" --target Demo
if [[ -n "${WAYLAND_DISPLAY:-}" || -n "${DISPLAY:-}" ]]; then
  exec "$build/demo/Demo"
fi
mkdir -p "$root/out"
echo "No display (neither WAYLAND_DISPLAY nor DISPLAY is set): rendering the window headlessly instead."
"$build/demo/Demo" --snapshot "$root/out/demo.png"
echo "Wrote $root/out/demo.png"
