#!/usr/bin/env python3
"""Draws the simulated device's icon sheets, the pictures a device offers
for its launcher entries: one row of 32 icons each in "icons.png" (16
pixels), "icons24.png" and "icons32.png", as RGBA PNG files:
    icon_sheets.py OUTDIR

Each icon is a simple coloured shape drawn from its geometry at every size:
a disc, a square, a diamond or a bar chart, in eight colours, on a
transparent ground with a dark outline."""
import os
import struct
import sys
import zlib

COLOURS = [(0x2f, 0x6f, 0xc0), (0x2f, 0xa0, 0x4f), (0xd0, 0x80, 0x20), (0xc0, 0x30, 0x30),
           (0x80, 0x50, 0xb0), (0x20, 0x9a, 0xa0), (0x70, 0x70, 0x70), (0xb0, 0xa0, 0x20)]
SHAPES = ("disc", "square", "diamond", "bars")
OUTLINE = (0x20, 0x20, 0x20)


def inside(shape, x, y, size):
    """True when the pixel centre lies inside the shape; the margin is one
    eighth of the size."""
    m = size / 8.0
    cx = cy = size / 2.0
    px, py = x + 0.5, y + 0.5
    r = size / 2.0 - m
    if shape == "disc":
        return (px - cx) ** 2 + (py - cy) ** 2 <= r * r
    if shape == "square":
        return m <= px <= size - m and m <= py <= size - m
    if shape == "diamond":
        return abs(px - cx) + abs(py - cy) <= r
    # Three bars of rising height.
    width = (size - 2 * m) / 3.0
    for i in range(3):
        left = m + i * width
        top = size - m - (i + 1) * (size - 2 * m) / 3.0
        if left + 0.5 <= px <= left + width - 0.5 and top <= py <= size - m:
            return True
    return False


def icon_pixel(number, x, y, size):
    shape = SHAPES[number % len(SHAPES)]
    colour = COLOURS[(number // len(SHAPES)) % len(COLOURS)]
    if not inside(shape, x, y, size):
        return (0, 0, 0, 0)
    edge = any(not inside(shape, x + dx, y + dy, size)
               for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
    return OUTLINE + (255,) if edge else colour + (255,)


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xffffffff)
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def sheet(size):
    rows = []
    for y in range(size):
        rows.append([icon_pixel(x // size, x % size, y, size) for x in range(32 * size)])
    return png(32 * size, size, rows)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, size in (("icons.png", 16), ("icons24.png", 24), ("icons32.png", 32)):
        with open(os.path.join(out, name), "wb") as f:
            f.write(sheet(size))


if __name__ == "__main__":
    main()
