"""The widgets' bitmap pictures, drawn from their geometry at each size:
the check box and radio button states (resources 306 to 313 and 324), the
combo box arrow (323) and the scroll bars' arrows (334 to 337).

Each drawing answers rows of palette indexes, top row first. The indexes
name colours of the toolkit's icon theming (see PALETTE): the transparent
key, black (the window text colour), white (the window colour), the button
shadow, the dark shadow and a light grey (the 3-D light colour)."""

CLEAR, BLACK, WHITE, SHADOW, DARK, LIGHT = range(6)
PALETTE = [
    (255, 192, 192),  # transparent
    (0, 0, 0),
    (255, 255, 255),
    (128, 128, 128),
    (64, 64, 64),
    (192, 192, 192),
]


def blank(size):
    return [[CLEAR] * size for _ in range(size)]


def box_bounds(size):
    """The square the check box draws in: 13/16 of the icon, at the left
    edge of the 13-pixel column the widget gives it (centred vertically)."""
    side = (13 * size + 8) // 16
    left = (size - side) // 2
    top = (size - side) // 2
    return left, top, side


def sunken_square(size, inside):
    """A square with the classic sunken frame: shadow and dark shadow at the
    top and left, light and white at the bottom and right."""
    pixels = blank(size)
    left, top, side = box_bounds(size)
    right, bottom = left + side - 1, top + side - 1
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            outer = x in (left, right) or y in (top, bottom)
            inner = x in (left + 1, right - 1) or y in (top + 1, bottom - 1)
            if outer:
                pixels[y][x] = SHADOW if (x == left or y == top) and x != right and y != bottom \
                    else WHITE
            elif inner:
                pixels[y][x] = DARK if (x == left + 1 or y == top + 1) and x != right - 1 \
                    and y != bottom - 1 else LIGHT
            elif inside is not None:
                pixels[y][x] = inside
    return pixels


def frame_only(size):
    return sunken_square(size, None)


def check_mark(colour):
    def draw(size):
        """A thick tick inside the box's frame: a short stroke down to the
        right, then a long one up to the right."""
        pixels = blank(size)
        left, top, side = box_bounds(size)
        inner = side - 4
        thick = max(2, (side + 3) // 6)
        short = inner // 3 + 1
        x0 = left + 3
        y0 = top + inner // 2
        for i in range(short):
            for t in range(thick):
                pixels[y0 + i + t][x0 + i] = colour
        xm, ym = x0 + short - 1, y0 + short - 1
        for i in range(1, inner - short):
            for t in range(thick):
                y, x = ym - i + t, xm + i
                if top + 2 <= y < top + side - 2 and x < left + side - 2:
                    pixels[y][x] = colour
        return pixels
    return draw


def disc(size, radius2, centre, colour, pixels):
    cx, cy = centre
    for y in range(size):
        for x in range(size):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            if dx * dx + dy * dy <= radius2:
                pixels[y][x] = colour


def sunken_circle(inside):
    def draw(size):
        """A circle with a sunken rim: dark at the upper left, light at the
        lower right, filled inside."""
        pixels = blank(size)
        left, top, side = box_bounds(size)
        cx, cy = left + side / 2.0, top + side / 2.0
        r = side / 2.0
        for y in range(size):
            for x in range(size):
                dx, dy = x + 0.5 - cx, y + 0.5 - cy
                d2 = dx * dx + dy * dy
                if d2 > r * r:
                    continue
                upper_left = dx + dy < 0
                if d2 > (r - 1) ** 2:
                    pixels[y][x] = SHADOW if upper_left else WHITE
                elif d2 > (r - 2) ** 2:
                    pixels[y][x] = DARK if upper_left else LIGHT
                else:
                    pixels[y][x] = inside
        return pixels
    return draw


def dot(colour):
    def draw(size):
        pixels = blank(size)
        left, top, side = box_bounds(size)
        r = side / 5.0
        disc(size, r * r, (left + side / 2.0, top + side / 2.0), colour, pixels)
        return pixels
    return draw


def triangle(size, direction, shift=0):
    """A filled triangle, centred, pointing up, down, left or right: half as
    wide as the icon (an odd width, so it has a tip pixel)."""
    width = size // 2 - 1 if (size // 2) % 2 == 0 else size // 2
    rows = (width + 1) // 2
    pixels = blank(size)
    left = (size - width) // 2
    top = (size - rows) // 2 + shift
    pointing_down = direction in ("down", "right")
    for r in range(rows):
        for x in range(left + r, left + width - r):
            row = top + r if pointing_down else top + rows - 1 - r
            pixels[row][x] = BLACK
    if direction in ("left", "right"):
        # The vertical triangle turned on its side.
        turned = blank(size)
        for y in range(size):
            for x in range(size):
                if pixels[y][x] != CLEAR:
                    turned[x][y] = pixels[y][x]
        pixels = turned
    return pixels


def arrow(direction):
    return lambda size: triangle(size, direction)


def combo_arrow(size):
    """A downward arrow under a short bar."""
    pixels = triangle(size, "down", shift=1)
    width = size // 2 - 1 if (size // 2) % 2 == 0 else size // 2
    rows = (width + 1) // 2
    top = (size - rows) // 2 + 1
    left = (size - width) // 2
    bar = top - max(2, size // 8)
    for t in range(max(1, size // 16)):
        for x in range(left, left + width):
            pixels[bar + t][x] = BLACK
    return pixels


# name: (resource id, drawing)
BITMAPS = {
    "check_box": (306, lambda size: sunken_square(size, WHITE)),
    "check_mark": (307, check_mark(BLACK)),
    "check_box_pressed": (308, lambda size: sunken_square(size, LIGHT)),
    "check_mark_grey": (309, check_mark(SHADOW)),
    "radio": (310, sunken_circle(WHITE)),
    "radio_dot": (311, dot(BLACK)),
    "radio_pressed": (312, sunken_circle(LIGHT)),
    "radio_dot_grey": (313, dot(SHADOW)),
    "combo_arrow": (323, combo_arrow),
    "check_box_read_only": (324, frame_only),
    "scroll_up": (334, arrow("up")),
    "scroll_down": (335, arrow("down")),
    "scroll_left": (336, arrow("left")),
    "scroll_right": (337, arrow("right")),
}
