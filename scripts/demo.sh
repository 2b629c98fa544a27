#!/usr/bin/env bash
# Builds the project and starts the demo in a real window. Installs missing Debian packages first.
# Without an X display it renders the demo window headlessly to out/preview.png instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLYTH_BUILD_TESTS=OFF
cmake --build "$build" -j"$(nproc)"
# The demo program proper, once it exists; until then the preview shows the components.
program="$build/demo/Demo"
[[ -x "$program" ]] || program="$build/tools/preview"
if [[ -n "${DISPLAY:-}" ]]; then
  exec "$program"
fi
mkdir -p "$root/out"
echo "No X display (DISPLAY is not set): rendering the window headlessly instead."
"$build/tools/preview" --snapshot "$root/out/preview.png"
"$build/tools/captions_sample" "$root/out/captions.png"
"$build/tools/sample_render" "$root/out/sample.png"
echo "Wrote $root/out/preview.png, $root/out/captions.png and $root/out/sample.png"
