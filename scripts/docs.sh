#!/usr/bin/env bash
# The API reference: runs Doxygen over the public headers (docs/Doxyfile.in) into
# <build folder>/docs/html and fails on any warning (an undocumented public class, function,
# enum or member, a broken reference). Takes a few seconds; scripts/test.sh runs it.
# Usage: scripts/docs.sh [OUTPUT_FOLDER]   (default: build/docs, or $LYTH_BUILD_DIR/docs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-${LYTH_BUILD_DIR:-$root/build}/docs}
mkdir -p "$out"
out=$(cd "$out" && pwd) # the checks below compare absolute paths

if ! command -v doxygen >/dev/null; then
  echo "scripts/docs.sh: doxygen is missing (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

# The project's version (project() in CMakeLists.txt), for the title and the version header.
version=$(sed -n 's/^ *project(LythPack VERSION \([0-9][0-9.]*\).*/\1/p' "$root/CMakeLists.txt")

mkdir -p "$out/include/lyth/platform/base"
rm -rf "$out/html"
# The generated headers, as the build makes them (lyth/platform/base/CMakeLists.txt).
IFS=. read -r major minor patch <<<"$version"
sed -e "s|@PROJECT_VERSION_MAJOR@|${major:-0}|g" -e "s|@PROJECT_VERSION_MINOR@|${minor:-0}|g" \
  -e "s|@PROJECT_VERSION_PATCH@|${patch:-0}|g" -e "s|@PROJECT_VERSION@|$version|g" \
  "$root/lyth/platform/base/Version.h.in" >"$out/include/lyth/platform/base/Version.h"
sed -e "s|@LYTH_DOCS_SOURCE@|$root|g" -e "s|@LYTH_DOCS_OUTPUT@|$out|g" \
  -e "s|@LYTH_DOCS_GENERATED@|$out/include|g" \
  -e "s|@LYTH_DOCS_VERSION@|$version|g" -e "s|@LYTH_DOCS_WARN_AS_ERROR@|FAIL_ON_WARNINGS|g" \
  "$root/docs/Doxyfile.in" >"$out/Doxyfile"
# Doxygen prints its warnings (file:line: text) on standard error and exits non-zero after them.
if ! doxygen "$out/Doxyfile"; then
  echo "scripts/docs.sh: the API reference has warnings (above); every public declaration needs" \
    "a /// comment" >&2
  exit 1
fi

# The reference covers exactly the headers cmake/Install.cmake installs: every header of its
# install(DIRECTORY ...) of source folders (FILES_MATCHING PATTERN "*.h", less its REGEX ...
# EXCLUDE) and of its install(FILES ...), against the files Doxygen documented (its tag file).
python3 - "$root" "$out" <<'EOF'
import os, re, sys
root, out = sys.argv[1], sys.argv[2]
rules = os.path.join(root, "cmake", "Install.cmake")
text = re.sub(r"#[^\n]*", "", open(rules).read())

def calls(text):
    """The argument lists of every install(...) call, as words (quotes removed)."""
    for m in re.finditer(r"\binstall\s*\(", text):
        i, depth, quoted = m.end(), 1, False
        while depth:
            c = text[i]
            if c == '"' and text[i - 1] != "\\":
                quoted = not quoted
            elif not quoted and c in "()":
                depth += 1 if c == "(" else -1
            i += 1
        yield [w.strip('"') for w in re.findall(r'"(?:\\.|[^"])*"|[^\s"]+', text[m.end():i - 1])]

def relative(path):
    for prefix, to in (("${PROJECT_SOURCE_DIR}/", ""), ("${PROJECT_BINARY_DIR}/include/", "")):
        if path.startswith(prefix):
            return to + path[len(prefix):]
    return None

installed, directories = set(), 0
for words in calls(text):
    if not words:
        continue
    if words[0] == "DIRECTORY":
        folders = [relative(w) for w in words[1:words.index("DESTINATION")]]
        if "*.h" not in words or None in folders:
            continue
        directories += 1
        excludes = [re.compile(words[k - 1].replace("\\\\", "\\"))
                    for k, w in enumerate(words) if w == "EXCLUDE" and words[k - 2] == "REGEX"]
        for folder in folders:
            for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
                dirnames[:] = [d for d in dirnames
                               if not any(e.search(os.path.join(dirpath, d)) for e in excludes)]
                for f in filenames:
                    full = os.path.join(dirpath, f)
                    if f.endswith(".h") and not any(e.search(full) for e in excludes):
                        installed.add(os.path.relpath(full, root))
    elif words[0] == "FILES":
        for w in words[1:words.index("DESTINATION")]:
            if w.endswith(".h") and relative(w):
                installed.add(relative(w))
if directories == 0:
    sys.exit("scripts/docs.sh: found no install(DIRECTORY ... PATTERN \"*.h\") of the headers in "
             "cmake/Install.cmake; teach this check the new install rules")

tag = open(os.path.join(out, "lyth.tag"), encoding="utf-8").read()
documented = set()
for name, path in re.findall(r'<compound kind="file">\s*<name>([^<]*)</name>\s*<path>([^<]*)</path>',
                             tag):
    full = os.path.join(path, name)
    for base in (os.path.join(out, "include"), root):
        if full.startswith(base + os.sep):
            documented.add(os.path.relpath(full, base))
            break
problems = [f"{h}: installed (cmake/Install.cmake) but not in the API reference "
            "(docs/Doxyfile.in INPUT)" for h in sorted(installed - documented)]
problems += [f"{h}: in the API reference but not installed (cmake/Install.cmake)"
             for h in sorted(documented - installed)]
if problems:
    sys.exit("\n".join(problems))
print(f"API reference: all {len(installed)} installed headers")
EOF
echo "API reference: $out/html/index.html"
