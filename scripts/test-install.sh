#!/usr/bin/env bash
# The pack as a library other programs use: builds it (Release; see below for the folder),
# installs it into a temporary prefix and checks what is there:
#   1. every installed header compiles alone with only the installed include folders, and no
#      installed header, CMake or pkg-config file names the source or build tree;
#   2. the examples (examples/, copied out of the tree) build against the installed package:
#      with only CMAKE_PREFIX_PATH pointing there (shared libraries, then static ones), and once
#      through pkg-config; each build's programs render headlessly to PNG files whose pixels
#      must equal examples/expected-pixels.txt;
#   3. `cpack -G DEB` makes the Debian packages (liblyth-pack0, liblyth-pack-dev,
#      lyth-pack-tools, and liblyth-pack-doc with the API reference): each holds its part of the files, in Debian's folders (the libraries in
#      /usr/lib/<multiarch>), its copyright file and changelog, and nothing of the tests or of
#      the build; their dependencies are the distribution's libraries and fonts, and -dev's the
#      library package of the same version; lintian finds no error in them and no warning but
#      the ones listed below.
#   4. Only with LYTH_TEST_DEB_INSTALL=1 (as root, on a machine without the packages): installs
#      the packages with apt-get, builds and runs the examples against /usr (CMake package and
#      pkg-config), then removes the packages again.
# The build is configured for the prefix /usr, as a Debian packager does; the scratch install
# moves it elsewhere with --prefix. The build folder is build/test-install (under LYTH_BUILD_DIR
# when that is set), a Release build without tests; LYTH_INSTALL_BUILD names another one to use
# instead, a Release build made for the prefix /usr from its first configuration (scripts/test.sh
# hands over its default build, tests and all, so that the pack is built once at -O3).
#
# After a change that alters what the examples show, look at the PNG files this prints and
# write the new lines it prints into examples/expected-pixels.txt.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
builds=${LYTH_BUILD_DIR:-$root/build}
build=${LYTH_INSTALL_BUILD:-$builds/test-install}
jobs=$(nproc)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"
fail() {
  echo "test-install: $*" >&2
  exit 1
}

own=()
[[ -n "${LYTH_INSTALL_BUILD:-}" ]] || own=(-DLYTH_BUILD_TESTS=OFF)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${own[@]}" \
  -DLYTH_SANITIZE=OFF -DLYTH_DOCS=ON -DCMAKE_INSTALL_PREFIX=/usr \
  -DLYTH_WERROR="${LYTH_WERROR:-OFF}" >/dev/null
cmake --build "$build" -j"$jobs"
cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")

echo "-- installed headers compile alone"
defines=()
[[ -f "$prefix/include/lyth/platform/x11/X11Backend.h" ]] && defines=(-DLYTH_HAVE_X11=1)
headers=$(cd "$prefix/include" && find lyth -name '*.h' | sort)
[[ -n "$headers" ]] || fail "no headers installed"
for h in lyth/controls/LythLabel.h lyth/platform/framework/Forms.h lyth/platform/headless/HeadlessBackend.h; do
  [[ -f "$prefix/include/$h" ]] || fail "$h is not installed"
done
for h in lyth/platform/text/FontConfigText.h lyth/platform/x11/X11BackendImpl.h lyth/demo/Main.h; do
  [[ ! -e "$prefix/include/$h" ]] || fail "internal header $h is installed"
done
export CXX_CHECK="${CXX:-c++} -std=c++20 -fsyntax-only -Wall -Wextra -Wpedantic -Werror ${defines[*]:-} -I$prefix/include"
echo "$headers" | xargs -P "$jobs" -I{} sh -c 'echo "#include <{}>" | $CXX_CHECK -x c++ - || { echo "does not compile alone: {}" >&2; exit 255; }'
echo "   $(echo "$headers" | wc -l) headers"
if grep -rlF -e "$root" -e "$build" "$prefix/include" "$prefix/$libdir/cmake" \
  "$prefix/$libdir/pkgconfig"; then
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
  cmake -S "$scratch/examples" -B "$scratch/build-$name" -G Ninja \
    -DLYTH_WERROR="${LYTH_WERROR:-OFF}" "$@" >/dev/null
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
PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig" run_examples pkgconfig -DLYTH_EXAMPLES_PKGCONFIG=ON
echo "   pkg-config --cflags --libs lyth: $(PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig" pkg-config --cflags --libs lyth)"
[[ $status -eq 0 ]] || fail "the examples do not show the expected pixels"

# ---- Programs end by themselves: tests/install/quit-button (the README's start-up, a button
# that closes the form, no teardown calls) built against the installed shared libraries must end
# with status 0 after its button is clicked: once headless, and 20 runs on Xvfb with the click
# through XTest. (The static and in-tree builds of it are ctest tests, quit_button_*.)
echo "-- a program with no teardown calls ends with status 0 (tests/install/quit-button, shared)"
cp -r "$root/tests/install/quit-button" "$scratch/quit-button"
cmake -S "$scratch/quit-button" -B "$scratch/build-quit-button" -G Ninja \
  -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$scratch/build-quit-button" >/dev/null
"$scratch/build-quit-button/quit_button" --headless >/dev/null ||
  fail "quit_button --headless ended with status $?"
echo "   headless: status 0"
if [[ ${#defines[@]} -gt 0 ]]; then
  "$root/tests/run-with-xvfb.sh" "$scratch/quit-button/click-quit.sh" \
    "$scratch/build-quit-button/quit_button" 20 ||
    fail "quit_button did not end with status 0 after its click"
fi
# ----

echo "-- installed programs run from the moved prefix"
# (The example form's event lines are reported on standard error: shown only on a failure. Its
# pictures are the demo's, outside its folder.)
"$prefix/bin/lyth-preview" "$root/docs/lyth-preview-example.lfm" --allow-outside-pictures \
  -o "$scratch/preview.png" \
  2>"$scratch/preview.err" || { cat "$scratch/preview.err" >&2; fail "lyth-preview failed"; }
"$prefix/bin/lyth-demo" --snapshot "$scratch/demo.png"
echo "   lyth-preview $(pixels "$scratch/preview.png"), lyth-demo $(pixels "$scratch/demo.png")"
# The Wayland backend's module is found from the moved prefix (relative to the program's
# folder): with no compositor to connect to, the backend itself answers.
if [[ -f "$prefix/$libdir/lyth/liblyth-wayland.so" ]]; then
  wayland=$(env -u DISPLAY LYTH_BACKEND=wayland WAYLAND_DISPLAY=lyth-no-such-compositor \
    XDG_RUNTIME_DIR=/tmp "$prefix/bin/lyth-demo" 2>&1 || true)
  [[ "$wayland" == 'lyth-demo: cannot connect to the Wayland compositor "lyth-no-such-compositor": set WAYLAND_DISPLAY to a running compositor' ]] ||
    fail "lyth-demo on Wayland from the moved prefix printed \"$wayland\""
  echo "   lyth-demo finds the Wayland backend's module in the moved prefix"
fi
usage=$("$prefix/bin/lyth-demo" --bogus 2>&1 || true)
[[ "$usage" == "usage: lyth-demo [--snapshot FILE.png]" ]] ||
  fail "lyth-demo --bogus printed \"$usage\", not its own usage line"

echo "-- Debian packages (cpack -G DEB)"
# The packages have Debian's folders only when the build is configured for /usr (a build of
# another prefix is refused by cpack).
if ! grep -qx 'CMAKE_INSTALL_PREFIX:PATH=/usr' "$build/CMakeCache.txt"; then
  cmake -S "$root" -B "$build" -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
fi
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null 2>"$scratch/cpack.err") ||
  { cat "$scratch/cpack.err" >&2; fail "cpack -G DEB failed"; }
version=$(dpkg-parsechangelog -l "$root/cmake/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null)
lib="./usr/lib/$multiarch"
[[ "$libdir" == "lib/$multiarch" ]] || fail "the build for /usr has the library folder $libdir, not lib/$multiarch"
libs_deb="$build/liblyth-pack0_${version}_$arch.deb"
dev_deb="$build/liblyth-pack-dev_${version}_$arch.deb"
tools_deb="$build/lyth-pack-tools_${version}_$arch.deb"
doc_deb="$build/liblyth-pack-doc_${version}_all.deb"
debs=("$libs_deb" "$dev_deb" "$tools_deb" "$doc_deb")
for deb in "${debs[@]}"; do
  [[ -f "$deb" ]] || fail "cpack made no $(basename "$deb") (made: $(cd "$build" && ls ./*.deb))"
done
all_debs=("$build"/*.deb) # with the API reference's package when the build makes one

# has DEB FILE...: the package holds each file; lacks DEB REGEX: it holds none that matches.
contents() { dpkg -c "$1" | awk '{print $6}'; }
has() {
  local deb=$1 list
  shift
  list=$(contents "$deb")
  for f in "$@"; do
    grep -qxF "$f" <<<"$list" || fail "$(basename "$deb") lacks $f"
  done
}
lacks() {
  if contents "$1" | grep -E "$2"; then
    fail "$(basename "$1") holds the files above ($3)"
  fi
}
upstream=${version%-*}
has "$libs_deb" "$lib/liblyth_base.so.0" "$lib/liblyth_base.so.$upstream" \
  "$lib/liblyth_controls.so.0" "$lib/liblyth_controls.so.$upstream" ./usr/share/lyth/lyth-fonts.conf \
  "$lib/lyth/liblyth-atspi.so"
[[ -f "$prefix/$libdir/lyth/liblyth-wayland.so" ]] && has "$libs_deb" "$lib/lyth/liblyth-wayland.so"
# (The AT-SPI bridge and the Wayland backend in <libdir>/lyth are modules the programs load, not
# link names.)
lacks "$libs_deb" '\.a$|^\./usr/lib/[^/]+/[^/]+\.so$|\.h$|/bin/|/cmake/|/pkgconfig/' \
  "development files or programs"
has "$dev_deb" ./usr/include/lyth/controls/LythLabel.h ./usr/include/lyth/platform/framework/Forms.h \
  "$lib/liblyth_controls.a" "$lib/liblyth_controls.so" "$lib/liblyth_base.so" \
  "$lib/liblyth_control_pictures.a" "$lib/cmake/LythPack/LythPackConfig.cmake" \
  "$lib/cmake/LythPack/LythPackConfigVersion.cmake" "$lib/cmake/LythPack/Resources.cmake" \
  "$lib/pkgconfig/lyth.pc" ./usr/bin/lyth_embed_resources ./usr/share/doc/liblyth-pack-dev/README.md
lacks "$dev_deb" '\.so\.[0-9]' "the run-time libraries"
# The README with every picture it shows beside it.
mapfile -t pictures < <(grep -o '(docs/[^) ]*)' "$root/README.md" | tr -d '()' | sort -u)
has "$dev_deb" "${pictures[@]/#/./usr/share/doc/liblyth-pack-dev/}"
has "$tools_deb" ./usr/bin/lyth-preview ./usr/bin/lyth-demo ./usr/share/man/man1/lyth-preview.1.gz \
  ./usr/share/man/man1/lyth-demo.1.gz
has "$dev_deb" ./usr/share/man/man1/lyth_embed_resources.1.gz
# The manual pages name every option the programs' --help names.
for program in lyth-preview lyth_embed_resources; do
  page=$(sed 's/\\-/-/g' "$root/docs/man/$program.1")
  for option in $("$prefix/bin/$program" --help 2>&1 | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    grep -qF -- "$option" <<<"$page" || fail "docs/man/$program.1 does not describe $option"
  done
done
lacks "$tools_deb" '/lib/|/include/' "library files"
has "$doc_deb" ./usr/share/doc/liblyth-pack-doc/html/index.html \
  ./usr/share/doc/liblyth-pack-doc/html/classlyth_1_1TLythLabel.html
lacks "$doc_deb" '/lib/|/include/|/bin/' "library files or programs"
for deb in "${all_debs[@]}"; do
  package=$(dpkg-deb -f "$deb" Package)
  has "$deb" "./usr/share/doc/$package/copyright" "./usr/share/doc/$package/changelog.Debian.gz"
  lacks "$deb" '^\./usr/lib/[^/]+\.(so|a)|CMakeFiles|CMakeCache|\.ninja|/tests?/|gtest|gmock|/test_|\.o$|\.cpp$|/bench' \
    "tests, build files or libraries outside the multiarch folder"
  [[ $(dpkg-deb -f "$deb" Maintainer) == *@*.* && $(dpkg-deb -f "$deb" Maintainer) != *localhost* ]] ||
    fail "$(basename "$deb"): Maintainer is $(dpkg-deb -f "$deb" Maintainer)"
done

# depends DEB PACKAGE...: the package depends on each.
depends() {
  local deb=$1 list
  shift
  list=$(dpkg-deb -f "$deb" Depends)
  for p in "$@"; do
    grep -qE "(^|, )$p( |,|$)" <<<"$list" || fail "$(basename "$deb") does not depend on $p: $list"
  done
}
fonts=(fonts-liberation fonts-urw-base35 fonts-dejavu-core fonts-open-sans fonts-roboto-unhinted)
runtime=(libfreetype6 libfontconfig1 libpng16-16 libharfbuzz0b libfribidi0)
dev=(pkg-config libfreetype-dev libfontconfig-dev libpng-dev libharfbuzz-dev libfribidi-dev)
if [[ ${#defines[@]} -gt 0 ]]; then
  runtime+=(libx11-6 libxext6)
  dev+=(libx11-dev libxext-dev)
fi
depends "$libs_deb" "${runtime[@]}" "${fonts[@]}"
depends "$tools_deb" "${runtime[@]}" "${fonts[@]}"
depends "$dev_deb" "liblyth-pack0 \(= $version\)" "${dev[@]}"
# The programs' accessibility bridge is the library package's module.
grep -qE "(^|, )liblyth-pack0 \(= $version\)(,|$)" <<<"$(dpkg-deb -f "$tools_deb" Recommends)" ||
  fail "$(basename "$tools_deb") does not recommend liblyth-pack0 (= $version)"
for deb in "${all_debs[@]}"; do
  echo "   $(basename "$deb"): $(contents "$deb" | wc -l) entries; Depends: $(dpkg-deb -f "$deb" Depends)"
done

# lintian: no error, and no warning but these, kept on purpose:
#   initial-upload-closes-no-bugs      the packages are not uploaded to Debian, so the first
#                                      changelog entry has no "intent to package" bug to close
#   maintscript-calls-ldconfig         CPack writes a postinst and a postrm that call ldconfig
#                                      for libraries in the loader's folders, and offers no way
#                                      to leave them out; the package also activates the ldconfig
#                                      trigger Debian asks for, so the calls are only redundant
#   package-name-doesnt-match-sonames  the eleven floor libraries (liblyth_<floor>.so.0) are one
#                                      package, liblyth-pack0, named for the pack, not eleven
kept=(initial-upload-closes-no-bugs maintscript-calls-ldconfig package-name-doesnt-match-sonames)
command -v lintian >/dev/null || fail "lintian is not installed (scripts/install-deps.sh installs it)"
lint=$(lintian --pedantic "${all_debs[@]}" 2>&1 | grep -v '^running with root privileges' || true)
if grep -E '^E: ' <<<"$lint"; then
  fail "lintian finds the errors above"
fi
unexpected=$(grep -E '^W: ' <<<"$lint" | grep -vE "^W: [^ ]+: ($(IFS='|'; echo "${kept[*]}"))( |$)" || true)
if [[ -n "$unexpected" ]]; then
  echo "$unexpected" >&2
  fail "lintian warns of the above (fix it, or keep it in the list in scripts/test-install.sh, saying why)"
fi
echo "   lintian: no error; $(grep -cE '^[WIP]: ' <<<"$lint" || true) warnings and notes kept:"
grep -E '^[WIP]: ' <<<"$lint" | awk '{print "     " $1 " " $2 " " $3}' | sort | uniq -c

if [[ "${LYTH_TEST_DEB_INSTALL:-}" == 1 ]]; then
  echo "-- the packages installed with apt-get"
  [[ $(id -u) -eq 0 ]] || fail "LYTH_TEST_DEB_INSTALL=1 installs packages: run it as root"
  packages=()
  for deb in "${debs[@]}"; do
    packages+=("$(dpkg-deb -f "$deb" Package)")
  done
  for p in "${packages[@]}"; do
    if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
      fail "$p is installed already; remove it first (apt-get remove ${packages[*]})"
    fi
  done
  remove() { DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq --purge "${packages[@]}" >/dev/null; }
  trap 'remove; rm -rf "$scratch"' EXIT
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${debs[@]}" \
    >"$scratch/apt.log" 2>&1 || { cat "$scratch/apt.log" >&2; fail "apt-get install failed"; }
  echo "   installed: $(dpkg-query -W -f='${Package} ${Version}; ' "${packages[@]}")"
  run_examples system
  # (/lib is /usr/lib on a merged-/usr system, and the loader's cache may name either.)
  ldd "$scratch/build-system/form_in_code" | grep -qE "=> (/usr)?/lib/$multiarch/liblyth_controls\.so\.0 " ||
    fail "form_in_code built against /usr does not load /usr/lib/$multiarch/liblyth_controls.so.0"
  run_examples system-pkgconfig -DLYTH_EXAMPLES_PKGCONFIG=ON
  lyth-preview "$root/docs/lyth-preview-example.lfm" --allow-outside-pictures \
    -o "$scratch/preview-system.png" 2>/dev/null
  [[ $(pixels "$scratch/preview-system.png") == $(pixels "$scratch/preview.png") ]] ||
    fail "/usr/bin/lyth-preview renders another picture than the installed one in the prefix"
  [[ $status -eq 0 ]] || fail "the examples built against /usr do not show the expected pixels"
  remove
  trap 'rm -rf "$scratch"' EXIT
  [[ ! -e "/usr/lib/$multiarch/liblyth_base.so.0" && ! -e /usr/bin/lyth-preview ]] ||
    fail "files are left after removing the packages"
  echo "   removed again: ${packages[*]}"
fi
echo "test-install: the installed pack builds and runs the examples; the Debian packages are sound"
