// Small value types of the window code: a colour in the platform's RGB word
// (0x00BBGGRR) with a brightness rule, a colour from the system palette,
// points and rectangles in integer pixels (right and bottom exclusive) and
// margins.
#pragma once

class Color {
public:
    Color() : m_value(0) {}
    explicit Color(unsigned int value) : m_value(value & 0x00FFFFFFu) {}
    // Each channel contributes its low 8 bits.
    Color(int red, int green, int blue)
        : m_value((red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16) {}

    unsigned int value() const { return m_value; }
    int red() const { return m_value & 0xFF; }
    int green() const { return (m_value >> 8) & 0xFF; }
    int blue() const { return (m_value >> 16) & 0xFF; }
    bool operator==(Color const& other) const { return m_value == other.m_value; }
    bool operator!=(Color const& other) const { return m_value != other.m_value; }

    // 100 keeps the colour, 0 gives black, 200 gives white.
    Color brightness(int percent) const;

private:
    unsigned int m_value;
};

// The platform's current system colour of an index.
class SysColor : public Color {
public:
    explicit SysColor(int index);
};

struct Point {
    Point() : x(0), y(0) {}
    Point(int px, int py) : x(px), y(py) {}
    // Unpacks a window message parameter: x the signed low 16 bits, y the
    // signed high 16 bits.
    explicit Point(long packed)
        : x(static_cast<short>(packed & 0xFFFF)), y(static_cast<short>((packed >> 16) & 0xFFFF)) {}
    bool operator==(Point const& other) const { return x == other.x && y == other.y; }
    bool operator!=(Point const& other) const { return !(*this == other); }
    // Component-wise sums.
    Point operator+(Point const& other) const { return Point(x + other.x, y + other.y); }
    Point& operator+=(Point const& other) {
        x += other.x;
        y += other.y;
        return *this;
    }

    int x;
    int y;
};

struct Insets {
    Insets() : left(0), top(0), right(0), bottom(0) {}
    Insets(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}

    int left;
    int top;
    int right;
    int bottom;
};

struct Rect {
    Rect() : left(0), top(0), right(0), bottom(0) {}
    Rect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    // Origin and size.
    Rect(Point const& origin, Point const& size)
        : left(origin.x), top(origin.y), right(origin.x + size.x), bottom(origin.y + size.y) {}

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    bool operator==(Rect const& other) const;
    bool operator!=(Rect const& other) const { return !(*this == other); }

    // Grow or shrink in place by the margins.
    Rect& extend(Insets const& insets);
    Rect& narrow(Insets const& insets);
    Rect& moveBy(int dx, int dy);
    // The overlap; all zeros when there is none.
    Rect intersect(Rect const& other) const;
    // The smallest rectangle holding both; a rectangle without area is ignored.
    Rect join(Rect const& other) const;
    Rect scale(Point const& factors) const;
    // Each coordinate times the factor, truncated toward zero.
    Rect scale(double factor) const;
    bool includes(Point const& p) const;

    int left;
    int top;
    int right;
    int bottom;
};
