#!/usr/bin/env python3
"""Prints the three range tables of common/console/cell_width.cc from Python's Unicode data.

Zero cells: combining marks (Mn, Me), format characters (Cf) but the soft hyphen and the
visible marks that stand before numbers, and the Hangul medial vowels and final consonants
(old and extended), which join the syllable before them. Two cells: East Asian Wide and
Fullwidth characters, and the two planes of CJK ideographs. A range runs on over unassigned code
points, which keeps the tables short. Format characters: every character of the category Cf,
exactly, which a terminal is never sent as it is. Run it after a Python update, paste its
output over the tables and format the file with clang-format.
"""
import unicodedata


def ranges(takes, over_unassigned=True):
    found = []
    start = last = None
    for code in range(0x110000):
        category = unicodedata.category(chr(code))
        if takes(code, category):
            if start is None:
                start = code
            last = code
        elif over_unassigned and category == "Cn" and start is not None:
            continue
        elif start is not None:
            found.append((start, last))
            start = None
    if start is not None:
        found.append((start, last))
    return found


# The soft hyphen and the prepended concatenation marks are format characters that show.
VISIBLE_FORMAT = {0xAD, 0x600, 0x601, 0x602, 0x603, 0x604, 0x605, 0x6DD, 0x70F, 0x890, 0x891,
                  0x8E2, 0x110BD, 0x110CD}


def zero_cells(code, category):
    if category == "Cn":
        return False
    return (category in ("Mn", "Me") or (category == "Cf" and code not in VISIBLE_FORMAT)
            or 0x1160 <= code <= 0x11FF or 0xD7B0 <= code <= 0xD7FF)


def two_cells(code, category):
    # Python gives no East Asian width for unassigned code points; only the two planes count.
    return ((category != "Cn" and unicodedata.east_asian_width(chr(code)) in ("W", "F"))
            or 0x20000 <= code <= 0x2FFFD or 0x30000 <= code <= 0x3FFFD)


def table(name, found):
    print(f"// Unicode {unicodedata.unidata_version}, {len(found)} ranges.")
    print(f"constexpr CodeRange {name}[] = {{")
    line = " "
    for start, last in found:
        item = f" {{0x{start:X}, 0x{last:X}}},"
        if len(line) + len(item) > 100:
            print(line)
            line = " "
        line += item
    print(line)
    print("};")


table("kZeroCells", ranges(zero_cells))
print()
table("kTwoCells", ranges(two_cells))
print()
table("kFormatCharacters", ranges(lambda code, category: category == "Cf", over_unassigned=False))
