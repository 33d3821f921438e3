// The num bar, the widget of the descriptor slot "numbar": a sunken box with
// a caption at the left and, to its right, the history of the last values
// as thin vertical bars, newest at the right, each coloured by the level
// band it falls in; its tooltip names the band of the newest value. It
// answers IStatic (cast id 6).
#pragma once

#include "base/vector.h"
#include "uik/window.h"

class INumBar : public IWindow {
public:
    // Appends a sample (all bits set: a gap) and repaints; the oldest of
    // more than 100 is dropped.
    virtual void addValue(unsigned int value) = 0;
};

// Levels ascending; label i and colour i belong to the band below level i.
// Without colours every bar is light blue.
INumBar* createNumBar(string const& text, unsigned int widthInChars, int offset, int fullScale,
                      vector<unsigned int> const& levels, vector<string> const& labels,
                      vector<Color> const& colours);
