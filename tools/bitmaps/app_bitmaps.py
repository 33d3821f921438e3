"""The program's own icon (resource 100): a blue tile with a white "T", drawn at 16, 32 and 48 pixels into one ICO file of
32-bit images with an alpha channel."""
import struct

BLUE = (32, 84, 160)
DARK = (18, 48, 96)
WHITE = (255, 255, 255)
ICON_SIZES = (16, 32, 48)


def tile(size):
    """Rows of RGBA pixels, top row first."""
    rows = []
    radius = max(2, size // 8)
    stem = max(2, size // 6)
    bar_top, bar_bottom = size // 5, size // 5 + stem
    stem_left = (size - stem) // 2
    for y in range(size):
        row = []
        for x in range(size):
            # Rounded corners stay transparent.
            cx = min(x, size - 1 - x)
            cy = min(y, size - 1 - y)
            if cx < radius and cy < radius and (radius - cx) ** 2 + (radius - cy) ** 2 > radius ** 2:
                row.append((0, 0, 0, 0))
                continue
            edge = x in (0, size - 1) or y in (0, size - 1)
            colour = DARK if edge else BLUE
            in_bar = bar_top <= y < bar_bottom and size // 5 <= x < size - size // 5
            in_stem = bar_bottom <= y < size - size // 5 and stem_left <= x < stem_left + stem
            if in_bar or in_stem:
                colour = WHITE
            row.append(colour + (255,))
        rows.append(row)
    return rows


def image(size):
    """One ICO image: the header, bottom-up BGRA pixels and an empty mask."""
    pixels = tile(size)
    body = bytearray()
    for row in reversed(pixels):
        for (r, g, b, a) in row:
            body += bytes((b, g, r, a))
    mask_row = ((size + 31) // 32) * 4
    body += bytes(mask_row * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(body), 0, 0, 0, 0)
    return header + bytes(body)


def icon_file():
    images = [image(s) for s in ICON_SIZES]
    offset = 6 + 16 * len(images)
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    for size, data in zip(ICON_SIZES, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for data in images:
        out += data
    return bytes(out)


# name: (resource id, drawer of the whole file)
ICONS = {"tolvex": (100, icon_file)}
