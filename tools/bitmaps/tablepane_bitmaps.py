"""The table pane's toolbar icons, drawn from their geometry at each size:
Add (410), Remove (411), Enable (412), Disable (413), Comment (414), Filter
(415), Copy (418) and Paste (419), and the variants shown for linked items
(430 to 434 and 436), the same shapes in the shadow colour. Colours are the
theme indexes of widget_bitmaps."""

from widget_bitmaps import BLACK, SHADOW, blank


def plot(pixels, x, y, colour):
    if 0 <= y < len(pixels) and 0 <= x < len(pixels[0]):
        pixels[y][x] = colour


def fill(pixels, left, top, right, bottom, colour):
    for y in range(top, bottom):
        for x in range(left, right):
            plot(pixels, x, y, colour)


def frame(pixels, left, top, right, bottom, colour, thick):
    fill(pixels, left, top, right, top + thick, colour)
    fill(pixels, left, bottom - thick, right, bottom, colour)
    fill(pixels, left, top, left + thick, bottom, colour)
    fill(pixels, right - thick, top, right, bottom, colour)


def thickness(size):
    return max(2, size // 8)


def plus(colour):
    def draw(size):
        pixels = blank(size)
        t = thickness(size)
        inset = size * 3 // 16
        mid = (size - t) // 2
        fill(pixels, inset, mid, size - inset, mid + t, colour)
        fill(pixels, mid, inset, mid + t, size - inset, colour)
        return pixels
    return draw


def minus(colour):
    def draw(size):
        pixels = blank(size)
        t = thickness(size)
        inset = size * 3 // 16
        mid = (size - t) // 2
        fill(pixels, inset, mid, size - inset, mid + t, colour)
        return pixels
    return draw


def check(colour):
    def draw(size):
        pixels = blank(size)
        t = thickness(size)
        inset = size * 3 // 16
        low = size - inset - t
        knee = inset + (size - 2 * inset) // 3
        for x in range(inset, knee + 1):
            y = low - (knee - x)
            fill(pixels, x, y, x + 1, y + t, colour)
        for x in range(knee, size - inset):
            y = low - (x - knee) * (low - inset) // max(1, size - inset - knee)
            fill(pixels, x, y, x + 1, y + t, colour)
        return pixels
    return draw


def cross(colour):
    def draw(size):
        pixels = blank(size)
        t = thickness(size)
        inset = size * 3 // 16
        for i in range(size - 2 * inset - t + 1):
            fill(pixels, inset + i, inset + i, inset + i + t, inset + i + 1, colour)
            fill(pixels, size - inset - i - t, inset + i, size - inset - i, inset + i + 1, colour)
        return pixels
    return draw


def comment(colour):
    """A speech box with text lines."""
    def draw(size):
        pixels = blank(size)
        inset = size // 8
        bottom = size * 11 // 16
        frame(pixels, inset, inset, size - inset, bottom, colour, 1)
        for y in range(inset + 3, bottom - 2, max(2, size // 8)):
            fill(pixels, inset + 2, y, size - inset - 2, y + 1, colour)
        for i in range(size // 5):
            fill(pixels, inset + 2, bottom + i, inset + 2 + size // 5 - i, bottom + i + 1, colour)
        return pixels
    return draw


def funnel(size):
    pixels = blank(size)
    inset = size // 8
    neck = size // 2
    for y in range(inset, size - inset):
        if y < neck:
            half = (size // 2 - inset) * (neck - y) // (neck - inset) + max(1, size // 12)
        else:
            half = max(1, size // 12)
        fill(pixels, size // 2 - half, y, size // 2 + half, y + 1, BLACK)
    return pixels


def copy(colour):
    """Two overlapping sheets."""
    def draw(size):
        pixels = blank(size)
        side = size * 9 // 16
        a = size // 8
        b = size - a - side
        frame(pixels, a, a, a + side, a + side, colour, 1)
        fill(pixels, b, b, b + side, b + side, 0)
        frame(pixels, b, b, b + side, b + side, colour, 1)
        return pixels
    return draw


def paste(size):
    """A clipboard with its clip."""
    pixels = blank(size)
    inset = size // 8
    frame(pixels, inset, inset + 1, size - inset, size - 1, BLACK, 1)
    clip = size // 4
    fill(pixels, size // 2 - clip // 2 - 1, inset - 1, size // 2 + clip // 2 + 1, inset + 2, BLACK)
    for y in range(inset + 5, size - 3, max(2, size // 8)):
        fill(pixels, inset + 3, y, size - inset - 3, y + 1, SHADOW)
    return pixels


# name: (resource id, drawing)
BITMAPS = {
    "pane_add": (410, plus(BLACK)),
    "pane_remove": (411, minus(BLACK)),
    "pane_enable": (412, check(BLACK)),
    "pane_disable": (413, cross(BLACK)),
    "pane_comment": (414, comment(BLACK)),
    "pane_filter": (415, funnel),
    "pane_copy": (418, copy(BLACK)),
    "pane_paste": (419, paste),
    "pane_add_linked": (430, plus(SHADOW)),
    "pane_remove_linked": (431, minus(SHADOW)),
    "pane_enable_linked": (432, check(SHADOW)),
    "pane_disable_linked": (433, cross(SHADOW)),
    "pane_comment_linked": (434, comment(SHADOW)),
    "pane_copy_linked": (436, copy(SHADOW)),
}
