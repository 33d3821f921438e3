#!/usr/bin/env python3
"""Draws the program's bitmap resources as 4-bit BMP files into a folder:
    draw_bitmaps.py OUTDIR

Each icon bitmap comes in four sizes, 16, 20, 24 and 32 pixels, named
NAME_SIZE.bmp; the resource script gives them the ids id, id + 1000,
id + 2000 and id + 3000. The palette follows the toolkit's icon theming:
RGB(255, 192, 192) is transparent and black becomes the window text colour.
Shapes are drawn from their geometry at each size, not scaled from one
picture, so every size stays sharp. The widgets' pictures (check box, radio
button, combo and scroll-bar arrows) come from widget_bitmaps.py beside this
script, which also names the theme colours they use; the MDI pane's caption
buttons come from pane_bitmaps.py, the table's pictures, its focus pattern
and its row-move cursor from table_bitmaps.py, the table pane's toolbar
icons from tablepane_bitmaps.py, the field views' buttons and
marks from view_bitmaps.py, the launcher's arrow and banner from
launcher_bitmaps.py, the form sections' arrows from section_bitmaps.py, the
main window's and manual pane's arrows from main_bitmaps.py, and
the program's own icon (an ICO file) from app_bitmaps.py."""
import os
import struct
import sys

import app_bitmaps
import launcher_bitmaps
import main_bitmaps
import pane_bitmaps
import section_bitmaps
import table_bitmaps
import tablepane_bitmaps
import view_bitmaps
import widget_bitmaps

SIZES = (16, 20, 24, 32)
# Index 0 is the transparent key RGB(255, 192, 192), 1 black; the widgets'
# shades follow.
PALETTE = widget_bitmaps.PALETTE + [(0, 0, 0)] * (16 - len(widget_bitmaps.PALETTE))


def bmp4(pixels):
    """A 4-bit bottom-up BMP file of rows of palette indexes (top row first)."""
    height = len(pixels)
    width = len(pixels[0])
    row_bytes = ((width + 1) // 2 + 3) & ~3
    body = bytearray()
    for row in reversed(pixels):
        packed = bytearray(row_bytes)
        for x, index in enumerate(row):
            packed[x // 2] |= index << (4 if x % 2 == 0 else 0)
        body += packed
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(body), 2835, 2835, 16, 0)
    offset = 14 + len(info) + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(body), 0, 0, offset)
    return header + info + table + bytes(body)


def down_arrow(size):
    """A filled triangle pointing down, centred: half as wide as the icon
    (an odd width, so it has a tip pixel) and half that high."""
    width = size // 2 - 1 if (size // 2) % 2 == 0 else size // 2
    rows = (width + 1) // 2
    left = (size - width) // 2
    top = (size - rows) // 2
    pixels = [[0] * size for _ in range(size)]
    for r in range(rows):
        for x in range(left + r, left + width - r):
            pixels[top + r][x] = 1
    return pixels


BITMAPS = {
    "dropdown_arrow": down_arrow,
}
for _module in (widget_bitmaps, pane_bitmaps, table_bitmaps, tablepane_bitmaps, view_bitmaps,
                launcher_bitmaps, section_bitmaps, main_bitmaps):
    BITMAPS.update({name: draw for name, (_, draw) in _module.BITMAPS.items()})


def write_if_changed(path, data):
    old = None
    if os.path.exists(path):
        with open(path, "rb") as f:
            old = f.read()
    if old != data:
        with open(path, "wb") as f:
            f.write(data)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, draw in BITMAPS.items():
        for size in SIZES:
            write_if_changed(os.path.join(out, "%s_%d.bmp" % (name, size)), bmp4(draw(size)))
    for name, (_, draw) in list(table_bitmaps.PATTERNS.items()) + list(
            launcher_bitmaps.PATTERNS.items()):
        write_if_changed(os.path.join(out, "%s.bmp" % name), bmp4(draw()))
    for name, (_, draw) in table_bitmaps.CURSORS.items():
        write_if_changed(os.path.join(out, "%s.cur" % name), draw())
    for name, (_, draw) in app_bitmaps.ICONS.items():
        write_if_changed(os.path.join(out, "%s.ico" % name), draw())


if __name__ == "__main__":
    main()
