#!/usr/bin/env bash
# The pack as a library other programs use: builds it (Release, no tests), installs it into a
# temporary prefix and checks what is there:
#   1. every installed header compiles alone with only the installed include folders, and no
#      installed header, CMake or pkg-config file names the source or build tree;
#   2. the examples (examples/, copied out of the tree) build against the installed package:
#      with only CMAKE_PREFIX_PATH pointing there (shared libraries, then static ones), and once
#      through pkg-config; each build's programs render headlessly to PNG files whose pixels
#      must equal examples/expected-pixels.txt;
#   3. `cpack -G DEB` makes the Debian package; its file list must hold the headers, the
#      libraries, the CMake and pkg-config files and the programs, and nothing of the tests or
#      of the build, and its dependencies the distribution's libraries and fonts.
# The build folder is build/test-install (under LYTH_BUILD_DIR when that is set).
#
# After a change that alters what the examples show, look at the PNG files this prints and
# write the new lines it prints into examples/expected-pixels.txt.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
builds=${LYTH_BUILD_DIR:-$root/build}
build="$builds/test-install"
jobs=$(nproc)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"
fail() {
  echo "test-install: $*" >&2
  exit 1
}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLYTH_BUILD_TESTS=OFF \
  -DLYTH_SANITIZE=OFF >/dev/null
cmake --build "$build" -j"$jobs"
cmake --install "$build" --prefix "$prefix" >/dev/null

echo "-- installed headers compile alone"
defines=()
[[ -f "$prefix/include/lyth/platform/x11/X11Backend.h" ]] && defines=(-DLYTH_HAVE_X11=1)
headers=$(cd "$prefix/include" && find lyth -name '*.h' | sort)
[[ -n "$headers" ]] || fail "no headers installed"
for h in lyth/controls/LythLabel.h lyth/platform/controls/Forms.h lyth/platform/headless/HeadlessBackend.h; do
  [[ -f "$prefix/include/$h" ]] || fail "$h is not installed"
done
for h in lyth/platform/text/FontConfigText.h lyth/platform/x11/X11BackendImpl.h lyth/demo/Main.h; do
  [[ ! -e "$prefix/include/$h" ]] || fail "internal header $h is installed"
done
export CXX_CHECK="${CXX:-c++} -std=c++20 -fsyntax-only -Wall -Wextra -Wpedantic -Werror ${defines[*]:-} -I$prefix/include -I$prefix/include/lyth"
echo "$headers" | xargs -P "$jobs" -I{} sh -c 'echo "#include <{}>" | $CXX_CHECK -x c++ - || { echo "does not compile alone: {}" >&2; exit 255; }'
echo "   $(echo "$headers" | wc -l) headers"
if grep -rlF -e "$root" -e "$build" "$prefix/include" "$prefix/lib/cmake" "$prefix/lib/pkgconfig"; then
  fail "the installed files above name the source or build tree"
fi

# Width x height and SHA-256 of a PNG file's RGB pixels.
pixels() {
  python3 - "$1" <<'EOF'
import hashlib, struct, sys, zlib
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG file"
pos, idat, width = 8, b"", 0
while pos < len(data):
    size, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + size]
    if kind == b"IHDR":
        width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        assert depth == 8 and colour == 2, "not an 8-bit RGB PNG"
    elif kind == b"IDAT":
        idat += body
    pos += 12 + size
raw, stride, rows, prev = zlib.decompress(idat), width * 3, [], bytearray(width * 3)
for y in range(height):
    kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - 3] if i >= 3 else 0
        b, c = prev[i], prev[i - 3] if i >= 3 else 0
        if kind == 1: line[i] = (line[i] + a) & 255
        elif kind == 2: line[i] = (line[i] + b) & 255
        elif kind == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(bytes(line))
    prev = line
print(f"{width}x{height} {hashlib.sha256(b''.join(rows)).hexdigest()}")
EOF
}

# Copies the examples out of the tree, so that nothing but the installed pack can be found.
cp -r "$root/examples" "$scratch/examples"
expected="$root/examples/expected-pixels.txt"
status=0
run_examples() {
  local name=$1
  shift
  echo "-- examples: $name"
  cmake -S "$scratch/examples" -B "$scratch/build-$name" -G Ninja "$@" >/dev/null
  cmake --build "$scratch/build-$name" >/dev/null
  for program in form_in_code form_file; do
    local png="$scratch/$program-$name.png"
    "$scratch/build-$name/$program" --snapshot "$png"
    local got want
    got="$program $(pixels "$png")"
    want=$(grep "^$program " "$expected" || true)
    if [[ "$got" != "$want" ]]; then
      mkdir -p "$builds/test-install-out"
      cp "$png" "$builds/test-install-out/"
      echo "   $program ($name): the pixels differ from examples/expected-pixels.txt" >&2
      echo "     expected: $want" >&2
      echo "     got:      $got (picture: $builds/test-install-out/$(basename "$png"))" >&2
      status=1
    else
      echo "   $program: $got"
    fi
  done
}
run_examples shared -DCMAKE_PREFIX_PATH="$prefix"
run_examples static -DCMAKE_PREFIX_PATH="$prefix" -DLYTH_EXAMPLES_STATIC=ON
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
run_examples pkgconfig -DLYTH_EXAMPLES_PKGCONFIG=ON
echo "   pkg-config --cflags --libs lyth: $(pkg-config --cflags --libs lyth)"
[[ $status -eq 0 ]] || fail "the examples do not show the expected pixels"

echo "-- Debian package (cpack -G DEB)"
rm -f "$build"/lyth-pack_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/lyth-pack_*.deb)
contents=$(dpkg -c "$deb" | awk '{print $6}')
for f in ./usr/include/lyth/controls/LythLabel.h ./usr/include/lyth/platform/controls/Forms.h \
  ./usr/lib/liblyth_widgets.a ./usr/lib/liblyth_widgets.so ./usr/lib/liblyth_base.so.0.1.0 \
  ./usr/lib/liblyth_widget_pictures.a ./usr/lib/cmake/LythPack/LythPackConfig.cmake \
  ./usr/lib/cmake/LythPack/LythPackConfigVersion.cmake ./usr/lib/cmake/LythPack/Resources.cmake \
  ./usr/lib/pkgconfig/lyth.pc ./usr/bin/lyth-preview ./usr/bin/lyth-demo \
  ./usr/bin/lyth_embed_resources ./usr/share/lyth/lyth-fonts.conf; do
  grep -qxF "$f" <<<"$contents" || fail "$(basename "$deb") lacks $f"
done
if grep -E 'CMakeFiles|CMakeCache|\.ninja|/tests?/|gtest|gmock|/test_|\.o$|\.cpp$|/bench' <<<"$contents"; then
  fail "$(basename "$deb") holds the test or build files above"
fi
depends=$(dpkg-deb -f "$deb" Depends)
for p in libfreetype6 libfontconfig1 libpng16-16 libharfbuzz0b libfribidi0 fonts-liberation \
  fonts-urw-base35 fonts-dejavu-core fonts-open-sans fonts-roboto-unhinted; do
  grep -qE "(^|, )$p( |,|$)" <<<"$depends" || fail "$(basename "$deb") does not depend on $p: $depends"
done
if [[ ${#defines[@]} -gt 0 ]]; then
  for p in libx11-6 libxext6; do
    grep -qE "(^|, )$p( |,|$)" <<<"$depends" || fail "$(basename "$deb") does not depend on $p"
  done
fi
echo "   $(basename "$deb"): $(wc -l <<<"$contents") entries; Depends: $depends"
echo "test-install: the installed pack builds and runs the examples"
