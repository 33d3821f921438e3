// Glyph and icon flags.
#include <windows.h>

#include "uik/flag.h"

#include "uik/dc.h"
#include "uik/gdi.h"

namespace {

// Draws one character of the current font and describes itself with the description text.
class GlyphFlag : public IFlag {
public:
    GlyphFlag(char glyph, string const& description, Color const& color, int value)
        : m_glyph(glyph), m_description(description), m_color(color), m_value(value) {}

    int draw(IDC* dc, Rect const& r) override {
        // A glyph of 0 draws nothing and takes no width; getText answers empty for it too.
        if (!m_glyph)
            return 0;
        // The width comes from the font currently selected into dc. If the glyph is wider than r,
        // nothing is drawn and 0 is answered.
        int width = dc->getCharWidth(m_glyph);
        if (width > r.width())
            return 0;
        // Drawn in whatever text colour dc holds; this method sets none.
        dc->textOut(r.left, r.top, string(1, m_glyph));
        return width;
    }
    string getDescription() override { return m_description; }
    Color getColor() override { return m_color; }
    string getText() override {
        if (!m_glyph)
            return string();
        if (m_description.empty())
            return string(1, m_glyph);
        // Example: glyph '!' with description "Late" gives "! - Late".
        return string(1, m_glyph) + " - " + m_description;
    }
    int getValue() override { return m_value; }

private:
    char m_glyph;
    string m_description;
    Color m_color;
    int m_value;
};

// The icon's fit and advance come from m_size rather than from the icon itself.
class IconFlag : public IFlag {
public:
    IconFlag(IIcon* icon, unsigned int size, string const& description)
        : m_icon(icon), m_size(size), m_description(description) {}

    int draw(IDC* dc, Rect const& r) override {
        // Example: size 20 in a rectangle 18 wide draws nothing and answers 0. In a rectangle 24
        // wide it draws and answers 20.
        if (static_cast<int>(m_size) > r.width())
            return 0;
        // Drawn with a size argument of 0, whatever m_size is.
        dc->drawIcon(r.left, r.top, m_icon, 0);
        return static_cast<int>(m_size);
    }
    string getDescription() override { return m_description; }
    // An icon flag has a default colour, its description as text, and value 0.
    Color getColor() override { return Color(); }
    string getText() override { return m_description; }
    int getValue() override { return 0; }

private:
    Reference<IIcon> m_icon;
    unsigned int m_size;
    string m_description;
};

} // namespace

IFlag* createFlag(char glyph, string const& description, Color const& color, int value) {
    return new GlyphFlag(glyph, description, color, value);
}

IFlag* createFlag(IIcon* icon, unsigned int size, string const& description) {
    return new IconFlag(icon, size, description);
}
