"""The launcher's pictures: the arrow of a group row that opens a submenu (an
icon bitmap in the four sizes) and the side banner, one strip 20 pixels wide
and 427 high drawn once at its own size."""
from widget_bitmaps import CLEAR, BLACK, WHITE, SHADOW, DARK, LIGHT


def right_arrow(size):
    """A filled triangle pointing right, centred, half as high as the icon."""
    height = size // 2 - 1 if (size // 2) % 2 == 0 else size // 2
    columns = (height + 1) // 2
    top = (size - height) // 2
    left = (size - columns) // 2
    pixels = [[CLEAR] * size for _ in range(size)]
    for c in range(columns):
        for y in range(top + c, top + height - c):
            pixels[y][left + c] = BLACK
    return pixels


def banner():
    """Dark at the bottom fading to the shadow grey, with light bands."""
    width, height = 20, 427
    pixels = []
    for y in range(height):
        shade = DARK if y > height * 2 // 3 else SHADOW
        row = [shade] * width
        row[0] = LIGHT
        row[width - 1] = DARK
        if y % 24 == 0:
            row = [LIGHT] * width
        pixels.append(row)
    return pixels


BITMAPS = {
    "launcher_arrow": (400, right_arrow),
}
PATTERNS = {
    "launcher_banner": (404, banner),
}
