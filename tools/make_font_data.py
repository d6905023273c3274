#!/usr/bin/env python3
"""The built-in font's glyphs, drawn below, and what is made from them.

Writes src/draw/FontData.cpp (the bitmaps DrawText reads) and, with
--specimen FILE, a PNG sheet of every glyph scaled up 4x.

Cells are 6 x 12 pixels; ink stays in columns 0-4 so that column 5 keeps
neighbours apart. Rows:
    0-1   accents over capitals (the ring takes rows 0-2)
    2     gap; lower-case accents take rows 2-3
    3-9   capitals, digits, ascenders (row 9 is the last above the baseline)
    5-9   lower case (x-height 5)
    10-11 descenders, cedilla
Accented letters are composed from a base letter and a diacritic (COMPOSED).

Usage: tools/make_font_data.py [--specimen docs/font.png]
"""

import pathlib
import struct
import sys
import zlib

WIDTH, HEIGHT = 6, 12
INK = 5  # columns 0..INK-1 may hold ink

# Each glyph: a header "KEY TOP" and its rows from row TOP down, '#' ink,
# '.' none; rows not given are empty. KEY is the character itself or U+XXXX.
DRAWINGS = r"""
U+0020 0

! 3
..#..
..#..
..#..
..#..
..#..
.....
..#..

" 3
.#.#.
.#.#.
.#.#.

# 3
.#.#.
.#.#.
#####
.#.#.
#####
.#.#.
.#.#.

$ 2
..#..
.####
#.#..
.###.
..#.#
..#.#
####.
..#..

% 3
##...
##..#
...#.
..#..
.#...
#..##
...##

& 3
.##..
#..#.
#.#..
.#...
#.#.#
#..#.
.##.#

' 3
..#..
..#..
..#..

( 2
...#.
..#..
.#...
.#...
.#...
.#...
.#...
..#..
...#.

) 2
.#...
..#..
...#.
...#.
...#.
...#.
...#.
..#..
.#...

* 4
..#..
#.#.#
.###.
#.#.#
..#..

+ 4
..#..
..#..
#####
..#..
..#..

, 8
.##..
.##..
..#..
.#...

- 6
#####

. 8
.##..
.##..

/ 3
....#
....#
...#.
..#..
.#...
#....
#....

0 3
.###.
#...#
#...#
#.#.#
#...#
#...#
.###.

1 3
..#..
.##..
..#..
..#..
..#..
..#..
.###.

2 3
.###.
#...#
....#
...#.
..#..
.#...
#####

3 3
#####
...#.
..#..
...#.
....#
#...#
.###.

4 3
...#.
..##.
.#.#.
#..#.
#####
...#.
...#.

5 3
#####
#....
####.
....#
....#
#...#
.###.

6 3
..##.
.#...
#....
####.
#...#
#...#
.###.

7 3
#####
....#
...#.
..#..
.#...
.#...
.#...

8 3
.###.
#...#
#...#
.###.
#...#
#...#
.###.

9 3
.###.
#...#
#...#
.####
....#
...#.
.##..

: 5
.##..
.##..
.....
.##..
.##..

; 5
.##..
.##..
.....
.##..
.##..
..#..
.#...

< 3
...#.
..#..
.#...
#....
.#...
..#..
...#.

= 5
#####
.....
#####

> 3
.#...
..#..
...#.
....#
...#.
..#..
.#...

? 3
.###.
#...#
....#
...#.
..#..
.....
..#..

@ 3
.###.
#...#
#.###
#.#.#
#.###
#....
.####

A 3
.###.
#...#
#...#
#####
#...#
#...#
#...#

B 3
####.
#...#
#...#
####.
#...#
#...#
####.

C 3
.###.
#...#
#....
#....
#....
#...#
.###.

D 3
###..
#..#.
#...#
#...#
#...#
#..#.
###..

E 3
#####
#....
#....
####.
#....
#....
#####

F 3
#####
#....
#....
####.
#....
#....
#....

G 3
.###.
#...#
#....
#.###
#...#
#...#
.####

H 3
#...#
#...#
#...#
#####
#...#
#...#
#...#

I 3
.###.
..#..
..#..
..#..
..#..
..#..
.###.

J 3
..###
...#.
...#.
...#.
...#.
#..#.
.##..

K 3
#...#
#..#.
#.#..
##...
#.#..
#..#.
#...#

L 3
#....
#....
#....
#....
#....
#....
#####

M 3
#...#
##.##
#.#.#
#.#.#
#...#
#...#
#...#

N 3
#...#
#...#
##..#
#.#.#
#..##
#...#
#...#

O 3
.###.
#...#
#...#
#...#
#...#
#...#
.###.

P 3
####.
#...#
#...#
####.
#....
#....
#....

Q 3
.###.
#...#
#...#
#...#
#.#.#
#..#.
.##.#

R 3
####.
#...#
#...#
####.
#.#..
#..#.
#...#

S 3
.####
#....
#....
.###.
....#
....#
####.

T 3
#####
..#..
..#..
..#..
..#..
..#..
..#..

U 3
#...#
#...#
#...#
#...#
#...#
#...#
.###.

V 3
#...#
#...#
#...#
#...#
#...#
.#.#.
..#..

W 3
#...#
#...#
#...#
#.#.#
#.#.#
#.#.#
.#.#.

X 3
#...#
#...#
.#.#.
..#..
.#.#.
#...#
#...#

Y 3
#...#
#...#
.#.#.
..#..
..#..
..#..
..#..

Z 3
#####
....#
...#.
..#..
.#...
#....
#####

[ 2
.###.
.#...
.#...
.#...
.#...
.#...
.#...
.#...
.###.

\ 3
#....
#....
.#...
..#..
...#.
....#
....#

] 2
.###.
...#.
...#.
...#.
...#.
...#.
...#.
...#.
.###.

^ 3
..#..
.#.#.
#...#

_ 10
#####

` 3
.#...
..#..

a 5
.###.
....#
.####
#...#
.####

b 3
#....
#....
####.
#...#
#...#
#...#
####.

c 5
.###.
#...#
#....
#...#
.###.

d 3
....#
....#
.####
#...#
#...#
#...#
.####

e 5
.###.
#...#
#####
#....
.###.

f 3
..##.
.#..#
.#...
####.
.#...
.#...
.#...

g 5
.####
#...#
#...#
#...#
.####
....#
.###.

h 3
#....
#....
#.##.
##..#
#...#
#...#
#...#

i 3
..#..
.....
.##..
..#..
..#..
..#..
.###.

j 3
...#.
.....
..##.
...#.
...#.
...#.
...#.
#..#.
.##..

k 3
#....
#....
#..#.
#.#..
##...
#.#..
#..#.

l 3
.##..
..#..
..#..
..#..
..#..
..#..
.###.

m 5
##.#.
#.#.#
#.#.#
#.#.#
#.#.#

n 5
#.##.
##..#
#...#
#...#
#...#

o 5
.###.
#...#
#...#
#...#
.###.

p 5
####.
#...#
#...#
#...#
####.
#....
#....

q 5
.####
#...#
#...#
#...#
.####
....#
....#

r 5
#.##.
##..#
#....
#....
#....

s 5
.####
#....
.###.
....#
####.

t 3
.#...
.#...
####.
.#...
.#...
.#..#
..##.

u 5
#...#
#...#
#...#
#..##
.##.#

v 5
#...#
#...#
#...#
.#.#.
..#..

w 5
#...#
#...#
#.#.#
#.#.#
.#.#.

x 5
#...#
.#.#.
..#..
.#.#.
#...#

y 5
#...#
#...#
#...#
#...#
.####
....#
.###.

z 5
#####
...#.
..#..
.#...
#####

{ 2
...##
..#..
..#..
..#..
.#...
..#..
..#..
..#..
...##

| 2
..#..
..#..
..#..
..#..
..#..
..#..
..#..
..#..
..#..

} 2
##...
..#..
..#..
..#..
...#.
..#..
..#..
..#..
##...

~ 5
.##.#
#.##.

U+00A0 0

¡ 5
..#..
.....
..#..
..#..
..#..
..#..
..#..

¢ 4
..#..
.####
#.#..
#.#..
#.#..
.####
..#..

£ 3
..##.
.#..#
.#...
###..
.#...
.#...
#####

¤ 4
#...#
.###.
.#.#.
.###.
#...#

¥ 3
#...#
.#.#.
..#..
#####
..#..
#####
..#..

¦ 2
..#..
..#..
..#..
..#..
.....
..#..
..#..
..#..
..#..

§ 2
.####
#....
.###.
#...#
#...#
.###.
....#
####.

¨ 3
.#.#.

© 3
.###.
##..#
#.###
#.###
#.###
##..#
.###.

ª 3
.##..
...#.
.###.
#..#.
.###.
.....
####.

« 4
..#.#
.#.#.
#.#..
.#.#.
..#.#

¬ 5
#####
....#
....#

U+00AD 6
#####

® 3
.###.
#..##
#.#.#
#..##
#.#.#
#.#.#
.###.

¯ 3
#####

° 3
.##..
#..#.
.##..

± 3
..#..
..#..
#####
..#..
..#..
.....
#####

² 2
.##..
#..#.
..#..
.#...
####.

³ 2
###..
...#.
.##..
...#.
###..

´ 3
...#.
..#..

µ 5
#...#
#...#
#...#
#..##
###.#
#....
#....

¶ 3
.####
###.#
###.#
.##.#
..#.#
..#.#
..#.#

· 6
.##..
.##..

¸ 10
..#..
.##..

¹ 2
.#...
##...
.#...
.#...
###..

º 3
.##..
#..#.
#..#.
.##..
.....
####.

» 4
#.#..
.#.#.
..#.#
.#.#.
#.#..

¼ 2
#....
#...#
#..#.
..#..
.#...
#.#.#
..#.#
..###
....#

½ 2
#....
#...#
#..#.
..#..
.#...
#.##.
....#
...#.
..###

¾ 2
##...
.#..#
##.#.
..#..
.#...
#.#.#
..#.#
..###
....#

¿ 5
..#..
.....
..#..
.#...
#....
#...#
.###.

Æ 3
.####
#.#..
#.#..
#####
#.#..
#.#..
#.###

Ð 3
.###.
.#..#
.#..#
###.#
.#..#
.#..#
.###.

× 4
#...#
.#.#.
..#..
.#.#.
#...#

Ø 2
....#
.###.
#..##
#.#.#
#.#.#
#.#.#
##..#
.###.
#....

Þ 3
#....
####.
#...#
#...#
####.
#....
#....

ß 3
.##..
#..#.
#..#.
#.#..
#..#.
#...#
#.##.

æ 5
##.#.
..#.#
.####
#.#..
##.##

ð 3
...#.
..###
....#
.####
#...#
#...#
.###.

÷ 4
..#..
.....
#####
.....
..#..

ø 4
....#
.###.
#..##
#.#.#
##..#
.###.
#....

þ 3
#....
#....
####.
#...#
#...#
#...#
####.
#....
#....

ı 5
.##..
..#..
..#..
..#..
.###.
"""

# Diacritics: rows of ink drawn over a base glyph from the given row on.
MARKS = {
    "grave": [".#...", "..#.."],
    "acute": ["...#.", "..#.."],
    "circumflex": ["..#..", ".#.#."],
    "tilde": [".##.#", "#.##."],
    "diaeresis": [".#.#."],
    "ring": ["..#..", ".#.#.", "..#.."],
    "cedilla": ["..#..", ".##.."],
}

# Where a mark goes: over a capital, over a lower-case letter, under either.
CAPITAL_TOP = {"diaeresis": 1, "ring": 0}
LOWER_TOP = {"diaeresis": 3, "ring": 1}
CEDILLA_TOP = 10

# Composed letter: (base, mark).
COMPOSED = {}
for letters, base in (("ÀÁÂÃÄÅ", "A"), ("ÈÉÊË", "E"), ("ÌÍÎÏ", "I"), ("ÒÓÔÕÖ", "O"),
                      ("ÙÚÛÜ", "U"), ("àáâãäå", "a"), ("èéêë", "e"), ("ìíîï", "ı"),
                      ("òóôõö", "o"), ("ùúûü", "u")):
    marks = ["grave", "acute", "circumflex", "tilde", "diaeresis", "ring"]
    if base not in "Aa":
        marks = [m for m in marks if m not in ("tilde", "ring")] if base not in "Oo" else marks[:5]
    for letter, mark in zip(letters, marks):
        COMPOSED[letter] = (base, mark)
COMPOSED.update({"Ñ": ("N", "tilde"), "ñ": ("n", "tilde"), "Ý": ("Y", "acute"), "ý": ("y", "acute"),
                 "ÿ": ("y", "diaeresis"), "Ç": ("C", "cedilla"), "ç": ("c", "cedilla")})

# The box drawn for what the font lacks: a hollow rectangle over rows 1-10.
BOX = ["#####"] + ["#...#"] * 8 + ["#####"]
BOX_TOP = 1


def parse_drawings(text):
    glyphs = {}
    for block in text.strip("\n").split("\n\n"):
        lines = block.split("\n")
        key, top = lines[0].rsplit(" ", 1)
        char = chr(int(key[2:], 16)) if key.startswith("U+") else key
        assert len(char) == 1 and char not in glyphs, key
        glyphs[char] = place(lines[1:], int(top), key)
    return glyphs


def place(rows, top, name):
    """A 12-row glyph: rows from row top down, the rest empty."""
    assert top >= 0 and top + len(rows) <= HEIGHT, name
    glyph = [0] * HEIGHT
    for i, row in enumerate(rows):
        assert len(row) == INK and set(row) <= set(".#"), (name, row)
        glyph[top + i] = sum(1 << x for x, c in enumerate(row) if c == "#")
    return glyph


def compose(base, mark):
    glyph = list(base_glyphs[base])
    if mark == "cedilla":
        top = CEDILLA_TOP
    elif base.isupper():
        top = CAPITAL_TOP.get(mark, 0)
    else:
        top = LOWER_TOP.get(mark, 2)
    for i, bits in enumerate(place(MARKS[mark], top, mark)):
        assert not (bits and glyph[i]), (base, mark)
        glyph[i] |= bits
    return glyph


base_glyphs = parse_drawings(DRAWINGS)
CODE_POINTS = list(range(0x20, 0x7F)) + list(range(0xA0, 0x100))


def all_glyphs():
    """The font's glyphs in code-point order, then the box."""
    out = []
    for cp in CODE_POINTS:
        c = chr(cp)
        out.append(compose(*COMPOSED[c]) if c in COMPOSED else base_glyphs[c])
    out.append(place(BOX, BOX_TOP, "box"))
    return out


def write_source(glyphs, path):
    lines = [
        "// Generated by tools/make_font_data.py from the drawings there: change",
        "// them and run it again rather than editing this file.",
        "",
        '#include "draw/detail/FontData.h"',
        "",
        "// One byte per row, top row first; bit x is column x.",
        "const uint8_t kFontGlyphs[kFontGlyphCount][kFontCellHeight] = {",
    ]
    # The character itself after its number, where it shows and cannot end
    # the comment's line in a backslash.
    names = [f"U+{cp:04X}" + (f" {chr(cp)}" if chr(cp).isprintable() and cp not in (0x20, 0x5C, 0xA0, 0xAD) else "")
             for cp in CODE_POINTS] + ["box"]
    for glyph, name in zip(glyphs, names):
        row = ", ".join(f"0x{b:02X}" for b in glyph)
        lines.append(f"    {{{row}}},  // {name}")
    lines.append("};")
    path.write_text("\n".join(lines) + "\n", encoding="utf-8")


def write_png(path, width, height, rgb):
    """rgb: rows of bytes, 3 per pixel."""
    raw = b"".join(b"\x00" + bytes(row) for row in rgb)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    path.write_bytes(png)


def write_specimen(glyphs, path, scale=4, columns=16):
    """Every glyph on a grid, 16 to a row: 0x20-0x7F (0x7F draws the box),
    then 0xA0-0xFF, each cell on a shade of its own so that its bounds show."""
    glyphs = glyphs[:95] + [glyphs[-1]] + glyphs[95:-1]
    rows = (len(glyphs) + columns - 1) // columns
    pad = 2  # cells apart, in font pixels
    w = (columns * (WIDTH + pad) + pad) * scale
    h = (rows * (HEIGHT + pad) + pad) * scale
    image = [[0x20, 0x24, 0x2C] * w for _ in range(h)]
    for n, glyph in enumerate(glyphs):
        cx = pad + (n % columns) * (WIDTH + pad)
        cy = pad + (n // columns) * (HEIGHT + pad)
        for y in range(HEIGHT):
            for x in range(WIDTH):
                on = glyph[y] >> x & 1
                color = (0xF0, 0xF0, 0xE8) if on else (0x34, 0x3A, 0x46)
                for dy in range(scale):
                    row = image[(cy + y) * scale + dy]
                    for dx in range(scale):
                        px = ((cx + x) * scale + dx) * 3
                        row[px:px + 3] = color
    write_png(path, w, h, image)


def main():
    glyphs = all_glyphs()
    root = pathlib.Path(__file__).resolve().parent.parent
    write_source(glyphs, root / "src" / "draw" / "FontData.cpp")
    if len(sys.argv) == 3 and sys.argv[1] == "--specimen":
        write_specimen(glyphs, pathlib.Path(sys.argv[2]))
    elif len(sys.argv) != 1:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
