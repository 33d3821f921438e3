// Flags: the small glyphs (a character in a colour, or an icon) drawn in
// front of table rows, each with a description.
#pragma once

#include "base/geometry.h"
#include "base/reference.h"
#include "base/string.h"

class IDC;
class IIcon;

class IFlag : public virtual IBase {
public:
    // Draws at r's top-left corner when it fits r's width; answers the width
    // taken (0 when nothing was drawn).
    virtual int draw(IDC* dc, Rect const& r) = 0;
    virtual string getDescription() = 0;
    virtual Color getColor() = 0;
    virtual string getText() = 0;
    virtual int getValue() = 0;
};

// A glyph flag: the caller sets the text colour from getColor() before draw.
IFlag* createFlag(char glyph, string const& description, Color const& color, int value);
// An icon flag: size decides the fit and the advance; the 16-pixel image is drawn.
IFlag* createFlag(IIcon* icon, unsigned int size, string const& description);
