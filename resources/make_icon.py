#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).

"""Draws the program icon once, as a 32 x 32 16-colour XPM, as an SVG, and as
PNGs for the desktop's icon theme at the usual sizes.

The picture: a black screen in a navy frame, with rows of aqua hexadecimal
pairs; one pair is highlighted in yellow with a maroon cursor under it,
the byte being edited.
"""
import struct
import zlib
from pathlib import Path

W = H = 32
COLOURS = {
    ' ': None, 'n': '#000080', 'k': '#000000', 'a': '#00FFFF',
    't': '#008080', 'y': '#FFFF00', 'm': '#800000', 'w': '#FFFFFF',
}
shapes = []  # (x, y, w, h, colour key)

def rect(x, y, w, h, c):
    shapes.append((x, y, w, h, c))

rect(1, 1, 30, 30, 'n')      # frame
rect(3, 6, 26, 23, 'k')      # screen
rect(3, 2, 26, 3, 't')       # title strip
rect(25, 3, 3, 1, 'w')       # window button
rows = [9, 14, 19, 24]
pairs = [5, 12, 19]
for r, y in enumerate(rows):
    for p, x in enumerate(pairs):
        colour = 'y' if (r, p) == (1, 1) else 'a'
        rect(x, y, 2, 3, colour)
        rect(x + 3, y, 2, 3, colour)
    rect(26, y, 1, 3, 't')   # character column
rect(12, 18, 5, 1, 'm')      # cursor under the edited byte

grid = [[' '] * W for _ in range(H)]
for x, y, w, h, c in shapes:
    for j in range(y, y + h):
        for i in range(x, x + w):
            grid[j][i] = c
# rounded frame corners
for x, y in [(1, 1), (30, 1), (1, 30), (30, 30)]:
    grid[y][x] = ' '

here = Path(__file__).parent
keys = list(COLOURS)
# The licence in a comment of each drawn text file: after the XPM's first line,
# which readers check, and inside the SVG's root element, which starts the file.
SPDX = 'SPDX-License-Identifier: GPL-3.0-or-later'
GRANT = 'Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).'
xpm = ['/* XPM */', f'/* {SPDX} */', f'/* {GRANT} */',
       'static const char *tolvex32[] = {', f'"{W} {H} {len(keys)} 1",']
for k in keys:
    xpm.append(f'"{k} c {COLOURS[k] or "None"}",')
for j, row in enumerate(grid):
    xpm.append('"' + ''.join(row) + '"' + (',' if j < H - 1 else ''))
xpm.append('};')
(here / 'tolvex32.xpm').write_text('\n'.join(xpm) + '\n')

svg = ['<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 32 32" shape-rendering="crispEdges">']
svg.append(f'<!-- {SPDX} -->')
svg.append(f'<!-- {GRANT} -->')
svg.append('<rect x="1" y="1" width="30" height="30" rx="1.5" fill="#000080"/>')
for x, y, w, h, c in shapes[1:]:
    svg.append(f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="{COLOURS[c]}"/>')
svg.append('</svg>')
(here / 'tolvex.svg').write_text('\n'.join(svg) + '\n')


# Theme PNGs: each target pixel takes the average of the 32 x 32 pixels it
# covers, weighted by the covered area, so multiples of 32 stay crisp and the
# small sizes are smoothed rather than losing whole rows.
def rgba(c):
    if COLOURS[c] is None:
        return (0, 0, 0, 0)
    v = COLOURS[c]
    return (int(v[1:3], 16), int(v[3:5], 16), int(v[5:7], 16), 255)

def overlap(a0, a1, b0, b1):
    return max(0.0, min(a1, b1) - max(a0, b0))

def resample(size):
    scale = W / size
    pixels = []
    for j in range(size):
        y0, y1 = j * scale, (j + 1) * scale
        row = []
        for i in range(size):
            x0, x1 = i * scale, (i + 1) * scale
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(int(y0), min(H, int(y1 + 0.999999))):
                wy = overlap(y0, y1, sy, sy + 1)
                for sx in range(int(x0), min(W, int(x1 + 0.999999))):
                    w = wy * overlap(x0, x1, sx, sx + 1)
                    r, g, b, a = rgba(grid[sy][sx])
                    # premultiplied, so transparent pixels add no colour
                    acc[0] += w * r * a
                    acc[1] += w * g * a
                    acc[2] += w * b * a
                    acc[3] += w * a
            area = scale * scale
            alpha = acc[3] / area
            if alpha == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(round(acc[k] / acc[3]) for k in range(3)) + (round(alpha),))
        pixels.append(row)
    return pixels

def png(pixels):
    size = len(pixels)
    raw = b''.join(b'\0' + bytes(v for px in row for v in px) for row in pixels)
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    return (b'\x89PNG\r\n\x1a\n'
            + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw, 9))
            + chunk(b'IEND', b''))

THEME_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
(here / 'icons').mkdir(exist_ok=True)
for size in THEME_SIZES:
    (here / 'icons' / f'tolvex-{size}.png').write_bytes(png(resample(size)))
