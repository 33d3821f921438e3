// The static box: a sunken, read-only, one-line text field whose text the
// user can select and copy (drag, double-click, Ctrl+A, Ctrl+C, Ctrl+Insert,
// and a context menu with "Copy" and "Copy All"). Forms show read-only
// values in it. With a click listener it is a button-like text instead. It
// answers IStatic (cast id 6).
#pragma once

#include "uik/window.h"

class ITooltipSource;

class IStaticBox : public IWindow {
public:
    // A press fires the listener and starts no selection.
    virtual void setClickListener(EventListener* listener) = 0;
    // A character or key listener also makes the box a tab stop.
    virtual void setCharListener(EventListener* listener) = 0;
    virtual void setKeyListener(EventListener* listener) = 0;
    // Its text is appended to the tooltip.
    virtual void setTooltipSource(ITooltipSource* source) = 0;
};

// widthInChars 0 sizes the box to its text, n > 0 to n times the width of "W".
IStaticBox* createStaticBox(string const& text, unsigned int widthInChars);
