#!/usr/bin/env python3
"""Draws the program icon once, as a 32 x 32 16-colour XPM and as an SVG.

The picture: a black screen in a navy frame, with rows of aqua hexadecimal
pairs; one pair is highlighted in yellow with a maroon cursor under it,
the byte being edited.
"""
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
xpm = ['/* XPM */', 'static const char *tolvex32[] = {', f'"{W} {H} {len(keys)} 1",']
for k in keys:
    xpm.append(f'"{k} c {COLOURS[k] or "None"}",')
for j, row in enumerate(grid):
    xpm.append('"' + ''.join(row) + '"' + (',' if j < H - 1 else ''))
xpm.append('};')
(here / 'tolvex32.xpm').write_text('\n'.join(xpm) + '\n')

svg = ['<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 32 32" shape-rendering="crispEdges">']
svg.append('<rect x="1" y="1" width="30" height="30" rx="1.5" fill="#000080"/>')
for x, y, w, h, c in shapes[1:]:
    svg.append(f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="{COLOURS[c]}"/>')
svg.append('</svg>')
(here / 'tolvex.svg').write_text('\n'.join(svg) + '\n')
