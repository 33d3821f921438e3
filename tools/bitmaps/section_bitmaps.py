"""The collapsible form section's header icons: an arrow pointing right
while the section is collapsed and down while it is open."""
from widget_bitmaps import CLEAR, BLACK


def _triangle(size, pointing_down):
    """A filled triangle, centred, half as long as the icon on its base."""
    base = size // 2 - 1 if (size // 2) % 2 == 0 else size // 2
    depth = (base + 1) // 2
    start = (size - base) // 2
    tip = (size - depth) // 2
    pixels = [[CLEAR] * size for _ in range(size)]
    for d in range(depth):
        for b in range(start + d, start + base - d):
            if pointing_down:
                pixels[tip + d][b] = BLACK
            else:
                pixels[b][tip + d] = BLACK
    return pixels


def collapsed(size):
    return _triangle(size, False)


def expanded(size):
    return _triangle(size, True)


BITMAPS = {
    "section_collapsed": (447, collapsed),
    "section_expanded": (448, expanded),
}
