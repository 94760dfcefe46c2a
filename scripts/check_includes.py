#!/usr/bin/env python3
"""Checks the include rules of the programs' sources (tests, fuzz targets and benchmarks aside).

- Only common/platform/*_posix.* and *_win32.* include a header of the system; the other files
  include the C++ standard library's headers and the suite's own.
- common/platform/ includes nothing of common/ but error.h and the UTF-8 decoder.
- The rooms of common/ depend downward: the frame (common/ itself) on the console and the deck,
  the deck on the console, all of them on the platform; error.h and the UTF-8 decoder are leaves.
- A program folder includes only its own files and common/; tkdkseal's primitives alone include
  libsodium's header.
- No include cycle between two units, a unit being a .h with its .cc and their twins.

Prints each broken rule and exits 1; prints one line and exits 0 when every rule holds.
Usage: python3 scripts/check_includes.py [source root]
"""

import os
import re
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
PROGRAM_FOLDERS = ["generator", "viewer", "deleter", "tkcmd", "checker", "sealer"]
LEAVES = {"common/error.h", "common/console/utf8.h"}

# The C++ standard library's headers, which carry no knowledge of the operating system.
STANDARD = set("""
algorithm any array atomic bit bitset cassert cctype cerrno cfenv cfloat charconv chrono cinttypes
climits clocale cmath compare concepts condition_variable csetjmp csignal cstdarg cstddef cstdint
cstdio cstdlib cstring ctime cuchar cwchar cwctype deque exception execution filesystem
format forward_list fstream functional initializer_list iomanip ios iosfwd iostream istream
iterator limits list locale map memory memory_resource mutex new numbers numeric optional
ostream queue random ranges ratio regex scoped_allocator set shared_mutex source_location span
sstream stack stdexcept streambuf string string_view system_error thread tuple type_traits
typeindex typeinfo unordered_map unordered_set utility valarray variant vector version
""".split())
# The compiler's own headers for the processor's instructions: they know the processor, not the
# operating system, and the byte search picks its instructions at run time.
COMPILER = {"cpuid.h", "immintrin.h"}
# The cryptographic library that tkdkseal's primitives wrap, and only they: it knows no more of
# the operating system than the standard library does.
LIBRARIES = {"sealer/primitives.cc": {"sodium.h"}}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def shipped_sources():
    for folder in ["common"] + PROGRAM_FOLDERS:
        for base, _, names in os.walk(os.path.join(ROOT, folder)):
            for name in sorted(names):
                if not name.endswith((".h", ".cc")) or "_test" in name:
                    continue
                yield os.path.relpath(os.path.join(base, name), ROOT).replace(os.sep, "/")


def unit_of(path):
    stem = path.rsplit(".", 1)[0]
    return re.sub(r"_(posix|win32)$", "", stem)


def room_of(path):
    """The room of a file of common/: platform, console, deck or frame; None elsewhere."""
    parts = path.split("/")
    if parts[0] != "common":
        return None
    return parts[1] if len(parts) > 2 else "frame"


# What each room may include of common/, besides itself and the leaves.
ALLOWED_ROOMS = {
    "platform": set(),
    "console": {"platform"},
    "deck": {"console", "platform"},
    "frame": {"console", "deck", "platform"},
}


def main():
    problems = []
    graph = {}
    for path in shipped_sources():
        with open(os.path.join(ROOT, path), encoding="utf-8") as f:
            text = f.read()
        name = os.path.basename(path)
        os_file = re.search(r"_(posix|win32)\.(h|cc)$", name) and path.startswith("common/platform/")
        room = room_of(path)
        for kind, header in INCLUDE.findall(text):
            if kind == "<":
                library = header in LIBRARIES.get(path, set())
                if header not in STANDARD and header not in COMPILER and not os_file and not library:
                    problems.append(f"{path}: includes the system header <{header}>")
                continue
            graph.setdefault(unit_of(path), set()).add(unit_of(header))
            if room is not None and header.startswith("common/") and header not in LEAVES:
                target = room_of(header)
                if target != room and target not in ALLOWED_ROOMS[room]:
                    problems.append(f"{path}: the {room} room includes {header} of the {target} room")
            if room is None:
                folder = path.split("/")[0]
                if not header.startswith(("common/", folder + "/")):
                    problems.append(f"{path}: includes {header} of another program")
            if header.startswith("common/") and not os.path.exists(os.path.join(ROOT, header)):
                problems.append(f"{path}: includes {header}, which is not there")

    # Include cycles between units: strongly connected components of more than one unit.
    index, low, on_stack, stack, counter = {}, {}, set(), [], [0]

    def visit(unit):
        index[unit] = low[unit] = counter[0]
        counter[0] += 1
        stack.append(unit)
        on_stack.add(unit)
        for other in graph.get(unit, ()):
            if other == unit:
                continue
            if other not in index:
                visit(other)
                low[unit] = min(low[unit], low[other])
            elif other in on_stack:
                low[unit] = min(low[unit], index[other])
        if low[unit] == index[unit]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == unit:
                    break
            if len(component) > 1:
                problems.append("an include cycle: " + ", ".join(sorted(component)))

    for unit in sorted(graph):
        if unit not in index:
            visit(unit)

    for problem in problems:
        print("includes: " + problem)
    if problems:
        return 1
    print(f"includes: the {len(graph)} units of the programs' sources keep the include rules")
    return 0


if __name__ == "__main__":
    sys.exit(main())
