#!/usr/bin/env python3
"""Checks that the product code's floors only look down.

The floors are the rows of the layout table in README.md ("## Layout"): a folder, its floor and
the floors it stands on. A file may include headers of its own floor and of every floor below it
(the floors it stands on, theirs, and so on). Every #include "..." of every source in a floor's
folder is checked, and so is every target_link_libraries line of a floor's lyth_<floor> target.
Each include or link that points to a floor above or beside its own, or to a folder that is no
floor, is reported as file:line; the exit status is 1 when there is any.

    scripts/check-layers.py [ROOT]
"""

import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".in")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
LINK = re.compile(r"target_link_libraries\(\s*(lyth_\w+)([^)]*)\)", re.S)
NONE = {"", "—", "-"}


class LayoutError(Exception):
    pass


def cells(line):
    return [c.strip() for c in line.strip().strip("|").split("|")]


def read_floors(readme):
    """{folder: (floor, [floors it stands on])} from the README's layout table."""
    with open(readme, encoding="utf-8") as f:
        lines = f.read().splitlines()
    try:
        start = lines.index("## Layout")
    except ValueError:
        raise LayoutError(f'{readme}: no "## Layout" section')
    table = []
    for line in lines[start + 1 :]:
        if line.startswith("## "):
            break
        if line.lstrip().startswith("|"):
            table.append(line)
        elif table:
            break
    if len(table) < 3:
        raise LayoutError(f"{readme}: the layout section has no table")
    head = [c.lower() for c in cells(table[0])]
    for column in ("folder", "floor", "stands on"):
        if column not in head:
            raise LayoutError(f'{readme}: the layout table has no "{column}" column')
    ifolder, ifloor, ibelow = head.index("folder"), head.index("floor"), head.index("stands on")
    folders = {}
    for line in table[2:]:
        row = cells(line)
        folder = row[ifolder].strip("`").rstrip("/")
        floor = row[ifloor]
        if floor in NONE:
            continue
        below = [b.strip() for b in row[ibelow].split(",") if b.strip() not in NONE]
        folders[folder] = (floor, below)
    floors = {floor for floor, _ in folders.values()}
    for folder, (floor, below) in folders.items():
        for b in below:
            if b not in floors:
                raise LayoutError(f"{readme}: floor {floor} stands on {b}, which is no floor")
    return folders


def closures(folders):
    """{floor: every floor below it}; raises on a cycle."""
    direct = {floor: below for floor, below in folders.values()}
    result = {}

    def visit(floor, path):
        if floor in result:
            return result[floor]
        if floor in path:
            raise LayoutError("the floors stand on each other: " + " -> ".join(path + [floor]))
        below = set()
        for b in direct[floor]:
            below.add(b)
            below |= visit(b, path + [floor])
        result[floor] = below
        return below

    for floor in direct:
        visit(floor, [])
    return result


def floor_of(path, folders):
    """The floor of a path from the root (the longest folder that holds it), or None."""
    best = None
    for folder in folders:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return folders[best][0] if best else None


def verdict(source, target, below):
    if target is None:
        return "no floor of the layout table"
    if source in below.get(target, set()):
        return f"floor {target} is above {source}"
    return f"floor {target} is beside {source}"


def check(root):
    folders = read_floors(os.path.join(root, "README.md"))
    below = closures(folders)
    problems = []

    def allowed(source, target):
        return target == source or target in below[source]

    for folder, (floor, _) in sorted(folders.items()):
        top = os.path.join(root, folder)
        for dirpath, dirnames, filenames in os.walk(top):
            dirnames.sort()
            for name in sorted(filenames):
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root)
                # A file in a deeper folder that is a floor of its own is checked as that floor.
                own = floor_of(rel, folders)
                if own != floor:
                    continue
                if name.endswith(SOURCE_SUFFIXES):
                    with open(path, encoding="utf-8", errors="replace") as f:
                        for number, line in enumerate(f, 1):
                            m = INCLUDE.match(line)
                            if not m:
                                continue
                            target = floor_of(m.group(1), folders)
                            if target is None or not allowed(floor, target):
                                problems.append(
                                    f'{rel}:{number}: includes "{m.group(1)}": '
                                    f"{verdict(floor, target, below)}"
                                )
                elif name == "CMakeLists.txt":
                    with open(path, encoding="utf-8") as f:
                        text = f.read()
                    for m in LINK.finditer(text):
                        if m.group(1) != "lyth_" + floor:
                            continue
                        number = text.count("\n", 0, m.start()) + 1
                        for lib in re.findall(r"\blyth_(\w+)", m.group(2)):
                            target = lib if lib in below else None
                            if target is None or not allowed(floor, target) or target == floor:
                                problems.append(
                                    f"{rel}:{number}: lyth_{floor} links lyth_{lib}: "
                                    f"{verdict(floor, target, below)}"
                                )
    return problems


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), ".."))
    try:
        problems = check(root)
    except LayoutError as e:
        print(f"check-layers: {e}", file=sys.stderr)
        return 2
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        print(f"check-layers: {len(problems)} include(s) or link(s) against the floors "
              f"(README.md, Layout)", file=sys.stderr)
        return 1
    print("check-layers: every include and link looks down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
