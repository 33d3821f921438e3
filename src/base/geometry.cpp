// Colour brightness and rectangle arithmetic.
#include "base/geometry.h"

namespace {

// Up to 100 the channel shrinks toward 0, rounded: c=200 at 50 gives (10000+50)/100=100. Above 100
// it moves toward 255 by the excess: c=55 at 150 gives 55+(200*50+49)/100=155, and 200 gives 255.
int scaledChannel(int c, int percent) {
    if (percent <= 100)
        return (c * percent + 50) / 100;
    int p = percent - 100;
    return c + ((255 - c) * p + 49) / 100;
}

int truncated(double v) {
    // Beyond the int range the cast is undefined; saturate instead.
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(v);
}

int smaller(int a, int b) {
    return a < b ? a : b;
}

int larger(int a, int b) {
    return a > b ? a : b;
}

} // namespace

Color Color::brightness(int percent) const {
    // Outside 0..200 the rule leaves the channel range; black and white bound it.
    if (percent < 0)
        percent = 0;
    if (percent > 200)
        percent = 200;
    return Color(scaledChannel(red(), percent), scaledChannel(green(), percent),
                 scaledChannel(blue(), percent));
}

bool Rect::operator==(Rect const& other) const {
    return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
}

// Each side moves outward by its margin; narrow undoes it exactly. Neither checks that the result
// keeps an area.
Rect& Rect::extend(Insets const& insets) {
    left -= insets.left;
    top -= insets.top;
    right += insets.right;
    bottom += insets.bottom;
    return *this;
}

Rect& Rect::narrow(Insets const& insets) {
    left += insets.left;
    top += insets.top;
    right -= insets.right;
    bottom -= insets.bottom;
    return *this;
}

Rect& Rect::moveBy(int dx, int dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
    return *this;
}

// For example, (0,0,10,10) and (5,5,20,20) give (5,5,10,10). Disjoint rectangles give an inverted
// overlap, which isEmpty turns into all zeros.
Rect Rect::intersect(Rect const& other) const {
    Rect overlap(larger(left, other.left), larger(top, other.top), smaller(right, other.right),
                 smaller(bottom, other.bottom));
    return overlap.isEmpty() ? Rect() : overlap;
}

// Two empty rectangles give all zeros, not either input.
Rect Rect::join(Rect const& other) const {
    if (isEmpty())
        return other.isEmpty() ? Rect() : other;
    if (other.isEmpty())
        return *this;
    return Rect(smaller(left, other.left), smaller(top, other.top), larger(right, other.right),
                larger(bottom, other.bottom));
}

// The x factor scales left and right, the y factor top and bottom.
Rect Rect::scale(Point const& factors) const {
    return Rect(left * factors.x, top * factors.y, right * factors.x, bottom * factors.y);
}

Rect Rect::scale(double factor) const {
    // truncated saturates, so large products stop at the int bounds.
    return Rect(truncated(left * factor), truncated(top * factor), truncated(right * factor),
                truncated(bottom * factor));
}

bool Rect::includes(Point const& p) const {
    // Half-open: (0,0,10,10) includes (9,9) but not (10,0).
    return left <= p.x && p.x < right && top <= p.y && p.y < bottom;
}
