// The meter: a small vertical level meter of green segments showing a
// percentage, filling from the bottom, with a tooltip text.
#pragma once

#include "uik/window.h"

class IMeter : public IWindow {
public:
    // The level in percent; a change repaints.
    virtual void setValue(int percent) = 0;
    // The tooltip text (no repaint).
    virtual void setText(string const& text) override = 0;
};

IMeter* createMeter();
