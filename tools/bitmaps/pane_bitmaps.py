"""The MDI pane's caption buttons, drawn from their geometry at each size:
close (resources 331 normal, 332 pressed, 333 hot), maximise (338 normal,
339 hot, 340 pressed) and restore, shown on a maximised pane (341 normal,
342 hot, 343 pressed). A normal button is its glyph alone, a hot one sits on
a white face in a shadow frame, a pressed one is sunk a pixel on a shadow
face in a dark frame. Colours are the theme indexes of widget_bitmaps."""

from widget_bitmaps import BLACK, CLEAR, DARK, SHADOW, WHITE, blank


def box(pixels, left, top, right, bottom, index, fill=None):
    """A one-pixel outline from (left, top) to (right, bottom) inclusive,
    optionally filled inside."""
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            if y in (top, bottom) or x in (left, right):
                pixels[y][x] = index
            elif fill is not None:
                pixels[y][x] = fill


def cross(pixels, size, shift):
    """An X over the middle of the icon: both diagonals, widened by a pixel
    on each side from 24 pixels up, so the shape stays symmetric."""
    inset = size * 5 // 16
    half = size // 24
    for y in range(inset, size - inset):
        for x in range(inset - half, size - inset + half):
            if abs(x - y) <= half or abs((size - 1 - x) - y) <= half:
                pixels[y + shift][x + shift] = BLACK


def window_shape(pixels, left, top, right, bottom):
    """A window outline with a caption bar of about a fifth of its height."""
    box(pixels, left, top, right, bottom, BLACK)
    bar = max(1, (bottom - top + 1) // 5)
    for y in range(top, top + bar + 1):
        for x in range(left, right + 1):
            pixels[y][x] = BLACK


def maximise_glyph(pixels, size, shift):
    inset = size * 4 // 16
    window_shape(pixels, inset + shift, inset + shift, size - 1 - inset + shift,
                 size - 1 - inset + shift)


def restore_glyph(pixels, size, shift):
    """Two overlapping windows: the back one up and right."""
    inset = size * 4 // 16
    side = size - 2 * inset - size // 5
    offset = size // 5
    back_left = inset + offset + shift
    back_top = inset + shift
    window_shape(pixels, back_left, back_top, back_left + side - 1, back_top + side - 1)
    front_left = inset + shift
    front_top = inset + offset + shift
    for y in range(front_top, front_top + side):
        for x in range(front_left, front_left + side):
            pixels[y][x] = CLEAR
    window_shape(pixels, front_left, front_top, front_left + side - 1, front_top + side - 1)


def caption_button(glyph, state):
    def draw(size):
        pixels = blank(size)
        if state == "hot":
            box(pixels, 0, 0, size - 1, size - 1, SHADOW, WHITE)
        elif state == "pressed":
            box(pixels, 0, 0, size - 1, size - 1, DARK, SHADOW)
        glyph(pixels, size, 1 if state == "pressed" else 0)
        return pixels
    return draw


BITMAPS = {
    "pane_close_normal": (331, caption_button(cross, "normal")),
    "pane_close_pressed": (332, caption_button(cross, "pressed")),
    "pane_close_hot": (333, caption_button(cross, "hot")),
    "pane_maximize_normal": (338, caption_button(maximise_glyph, "normal")),
    "pane_maximize_hot": (339, caption_button(maximise_glyph, "hot")),
    "pane_maximize_pressed": (340, caption_button(maximise_glyph, "pressed")),
    "pane_restore_normal": (341, caption_button(restore_glyph, "normal")),
    "pane_restore_hot": (342, caption_button(restore_glyph, "hot")),
    "pane_restore_pressed": (343, caption_button(restore_glyph, "pressed")),
}
