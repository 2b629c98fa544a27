#!/usr/bin/env bash
# The API reference: runs Doxygen over the public headers (docs/Doxyfile.in) into
# <build folder>/docs/html and fails on any warning (an undocumented public class, function,
# enum or member, a broken reference). Takes a few seconds; scripts/test.sh runs it.
# Usage: scripts/docs.sh [OUTPUT_FOLDER]   (default: build/docs, or $LYTH_BUILD_DIR/docs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-${LYTH_BUILD_DIR:-$root/build}/docs}

if ! command -v doxygen >/dev/null; then
  echo "scripts/docs.sh: doxygen is missing (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

# The version the build installs (cmake/Install.cmake), for the pages' title.
version=$(sed -n -e 's/^ *set(LYTH_VERSION \([0-9][0-9.]*\)).*/\1/p' \
  -e 's/^ *project(LythPack VERSION \([0-9][0-9.]*\).*/\1/p' \
  "$root/CMakeLists.txt" "$root/cmake/Install.cmake" | head -n 1)

mkdir -p "$out"
rm -rf "$out/html"
sed -e "s|@LYTH_DOCS_SOURCE@|$root|g" -e "s|@LYTH_DOCS_OUTPUT@|$out|g" \
  -e "s|@LYTH_DOCS_VERSION@|$version|g" -e "s|@LYTH_DOCS_WARN_AS_ERROR@|FAIL_ON_WARNINGS|g" \
  "$root/docs/Doxyfile.in" >"$out/Doxyfile"
# Doxygen prints its warnings (file:line: text) on standard error and exits non-zero after them.
if ! doxygen "$out/Doxyfile"; then
  echo "scripts/docs.sh: the API reference has warnings (above); every public declaration needs" \
    "a /// comment" >&2
  exit 1
fi
echo "API reference: $out/html/index.html"
