"""The table's pictures, drawn from their geometry at each size: the sort
arrows of the header (resources 300 primary descending, 301 primary
ascending, 302 and 303 the same for the secondary key, smaller and grey),
the menu button's icon (325), the filter rows' add and remove icons (329 and
330), the focus frame's pattern (305, an 8-pixel checkerboard for a pattern
brush, drawn once) and the row-move cursor (101, a 32-pixel monochrome
cursor: the arrow pointer over a small stack of rows). Colours are the theme
indexes of widget_bitmaps."""

import struct

from widget_bitmaps import BLACK, CLEAR, SHADOW, WHITE, blank


def sort_arrow(direction, colour, shrink):
    """A filled triangle, centred, pointing up or down; the secondary arrow
    is shrink pixels narrower on each side."""
    def draw(size):
        width = size // 2 - 1 if (size // 2) % 2 == 0 else size // 2
        width -= 2 * shrink
        rows = (width + 1) // 2
        pixels = blank(size)
        left = (size - width) // 2
        top = (size - rows) // 2
        for r in range(rows):
            row = top + r if direction == "down" else top + rows - 1 - r
            for x in range(left + r, left + width - r):
                pixels[row][x] = colour
        return pixels
    return draw


def bars(size, count):
    """count short horizontal bars, evenly spaced and centred, with a
    thickness of one pixel per 16 of the icon."""
    pixels = blank(size)
    thick = max(1, size // 16)
    inset = size * 4 // 16
    gap = size * 3 // 16
    top = (size - (count - 1) * gap - thick) // 2
    for i in range(count):
        for t in range(thick):
            for x in range(inset, size - inset):
                pixels[top + i * gap + t][x] = BLACK
    return pixels


def menu_icon(size):
    """Three lines, the sign of a menu."""
    return bars(size, 3)


def sign(plus):
    """A bold plus or minus centred in the icon."""
    def draw(size):
        pixels = blank(size)
        thick = max(2, size // 8)
        inset = size * 3 // 16
        start = (size - thick) // 2
        for y in range(start, start + thick):
            for x in range(inset, size - inset):
                pixels[y][x] = BLACK
                if plus:
                    pixels[x][y] = BLACK
        return pixels
    return draw


def focus_pattern():
    """Alternating black and white pixels: a dotted line in any direction."""
    return [[BLACK if (x + y) % 2 == 0 else WHITE for x in range(8)] for y in range(8)]


# The row-move cursor: 'X' black, '.' white, anything else transparent.
ROW_MOVE_CURSOR = [
    "X",
    "XX",
    "X.X",
    "X..X",
    "X...X",
    "X....X",
    "X.....X",
    "X......X",
    "X.......X",
    "X........X",
    "X.....XXXXX",
    "X..X..X",
    "X.X X..X",
    "XX  X..X",
    "X    X..X",
    "     X..X",
    "      XX",
    "",
    "      XXXXXXXXXXX",
    "      X.........X",
    "      XXXXXXXXXXX",
    "      X.........X",
    "      XXXXXXXXXXX",
    "      X.........X",
    "      XXXXXXXXXXX",
]
CURSOR_SIZE = 32
CURSOR_HOTSPOT = (0, 0)


def cursor_file(picture, hotspot):
    """A .cur file of one 32x32 monochrome image: AND mask 1 where the
    screen shows through, XOR mask 1 for white."""
    size = CURSOR_SIZE
    row_bytes = size // 8
    xor_rows, and_rows = [], []
    for y in range(size):
        line = picture[y] if y < len(picture) else ""
        xor_bits, and_bits = bytearray(row_bytes), bytearray(row_bytes)
        for x in range(size):
            c = line[x] if x < len(line) else " "
            bit = 0x80 >> (x % 8)
            if c == ".":
                xor_bits[x // 8] |= bit
            elif c != "X":
                and_bits[x // 8] |= bit
        xor_rows.append(bytes(xor_bits))
        and_rows.append(bytes(and_bits))
    palette = struct.pack("<BBBBBBBB", 0, 0, 0, 0, 255, 255, 255, 0)
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 1, 0,
                       2 * size * row_bytes, 0, 0, 2, 0)
    body = info + palette + b"".join(reversed(xor_rows)) + b"".join(reversed(and_rows))
    header = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, hotspot[0], hotspot[1], len(body),
                        6 + 16)
    return header + entry + body


# name: (resource id, drawing)
BITMAPS = {
    "sort_down_primary": (300, sort_arrow("down", BLACK, 0)),
    "sort_up_primary": (301, sort_arrow("up", BLACK, 0)),
    "sort_down_secondary": (302, sort_arrow("down", SHADOW, 1)),
    "sort_up_secondary": (303, sort_arrow("up", SHADOW, 1)),
    "table_menu": (325, menu_icon),
    "filter_add": (329, sign(True)),
    "filter_remove": (330, sign(False)),
}
# Drawn once, at their own size.
PATTERNS = {
    "focus_pattern": (305, focus_pattern),
}
CURSORS = {
    "row_move": (101, lambda: cursor_file(ROW_MOVE_CURSOR, CURSOR_HOTSPOT)),
}
