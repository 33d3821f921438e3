"""The main window's pictures: the toolbar's Undo and Redo (resources 416 and
417, a hooked arrow turning back left or on right) and the manual pane's Back
and Forward (420 and 421, plain arrows)."""
from widget_bitmaps import CLEAR, BLACK


def blank(size):
    return [[CLEAR] * size for _ in range(size)]


def mirrored(pixels):
    return [list(reversed(row)) for row in pixels]


def left_arrow(size):
    """A left-pointing head half the icon high on a shaft to the right edge."""
    pixels = blank(size)
    mid = size // 2
    head = size // 4
    stroke = max(1, size // 8)
    left = size // 8
    for c in range(head + 1):
        for y in range(mid - c, mid + c + 1):
            pixels[y][left + c] = BLACK
    for y in range(mid - stroke // 2, mid - stroke // 2 + stroke):
        for x in range(left + head, size - size // 8):
            pixels[y][x] = BLACK
    return pixels


def undo_arrow(size):
    """A left-pointing head low in the icon whose shaft bends up and back
    over itself, as a hook."""
    pixels = blank(size)
    stroke = max(1, size // 8)
    head = size // 4
    left = size // 8
    base = size * 5 // 8
    right = size - size // 8
    top = size // 4
    for c in range(head + 1):
        for y in range(base - c, base + c + 1):
            if 0 <= y < size:
                pixels[y][left + c] = BLACK
    # The lower shaft, the bend up the right side, the upper return.
    for y in range(base - stroke // 2, base - stroke // 2 + stroke):
        for x in range(left + head, right):
            pixels[y][x] = BLACK
    for x in range(right - stroke, right):
        for y in range(top, base + stroke - stroke // 2):
            pixels[y][x] = BLACK
    for y in range(top, top + stroke):
        for x in range(left + head, right):
            pixels[y][x] = BLACK
    return pixels


BITMAPS = {
    "main_undo": (416, undo_arrow),
    "main_redo": (417, lambda size: mirrored(undo_arrow(size))),
    "manual_back": (420, left_arrow),
    "manual_forward": (421, lambda size: mirrored(left_arrow(size))),
}
