"""The field views' bitmap pictures, drawn from their geometry at each size:
the optional view's "Set to default" and "Provide new value" buttons (326
to 328, and 460 for the provide button's own image: 325 is the table's, 447 the form section's), the "Not" toggle's mark (440, 441) and the value list's item
buttons (444 to 446, 449): a minus over a plus, one band per button, with
either half greyed while that button is disabled.

Each drawing answers rows of palette indexes, top row first, in the
palette of widget_bitmaps.py: black follows the window text colour, the
button shadow is the greyed look."""

from widget_bitmaps import BLACK, CLEAR, SHADOW


def blank(size):
    return [[CLEAR] * size for _ in range(size)]


def stroke(size):
    """The width of a glyph's stroke: 1 pixel at 16, 2 from 24."""
    return 1 if size < 24 else 2


def hline(pixels, left, right, y, thick, colour):
    for dy in range(thick):
        for x in range(left, right + 1):
            pixels[y + dy][x] = colour


def vline(pixels, x, top, bottom, thick, colour):
    for dx in range(thick):
        for y in range(top, bottom + 1):
            pixels[y][x + dx] = colour


def plus(pixels, left, top, side, colour, thick):
    mid = side // 2 - thick // 2
    hline(pixels, left, left + side - 1, top + mid, thick, colour)
    vline(pixels, left + mid, top, top + side - 1, thick, colour)


def minus(pixels, left, top, side, colour, thick):
    mid = side // 2 - thick // 2
    hline(pixels, left, left + side - 1, top + mid, thick, colour)


def cross(pixels, left, top, side, colour, thick):
    for i in range(side):
        for d in range(thick):
            x = min(left + i + d, left + side - 1)
            pixels[top + i][x] = colour
            pixels[top + i][left + side - 1 - i - d if i + d < side else left] = colour


def single(glyph, colour):
    """One glyph centred, half the icon wide."""
    def draw(size):
        pixels = blank(size)
        side = size // 2 + 1
        start = (size - side) // 2
        glyph(pixels, start, start, side, colour, stroke(size))
        return pixels
    return draw


def not_mark(colour):
    """An exclamation mark where the check box draws its tick: the
    negation of the field."""
    def draw(size):
        pixels = blank(size)
        thick = stroke(size)
        x = size // 2 - thick // 2
        top = size // 4
        bottom = size - size // 4 - 1
        vline(pixels, x, top, bottom - 2 * thick, thick, colour)
        for dy in range(thick):
            for dx in range(thick):
                pixels[bottom - thick + 1 + dy][x + dx] = colour
        return pixels
    return draw


def item_buttons(remove_colour, add_colour):
    """A minus in the top band (remove) over a plus in the bottom band
    (add)."""
    def draw(size):
        pixels = blank(size)
        band = size // 2
        side = band - 2 if band % 2 else band - 1
        left = (size - side) // 2
        thick = stroke(size) if side >= 9 else 1
        minus(pixels, left, (band - side) // 2, side, remove_colour, thick)
        plus(pixels, left, band + (band - side) // 2, side, add_colour, thick)
        return pixels
    return draw


BITMAPS = {
    "view_provide": (460, single(plus, BLACK)),
    "view_default": (326, single(cross, BLACK)),
    "view_provide_grey": (327, single(plus, SHADOW)),
    "view_default_grey": (328, single(cross, SHADOW)),
    "view_not_mark": (440, not_mark(BLACK)),
    "view_not_mark_grey": (441, not_mark(SHADOW)),
    "view_items": (444, item_buttons(BLACK, BLACK)),
    "view_items_no_remove": (445, item_buttons(SHADOW, BLACK)),
    "view_items_no_add": (446, item_buttons(BLACK, SHADOW)),
    "view_items_grey": (449, item_buttons(SHADOW, SHADOW)),
}
