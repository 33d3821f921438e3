// IStatic (cast id 6): a window whose text and text colour can be set. Field
// views recolour a field's caption through it. A widget answers it with
// itself: its own setText and setForeground serve both faces.
#pragma once

#include "base/geometry.h"
#include "base/string.h"

class IStatic {
public:
    enum { ID = 6 };
    virtual void setText(string const& text) = 0;
    virtual void setForeground(Color const& color) = 0;
    virtual ~IStatic() {}
};
