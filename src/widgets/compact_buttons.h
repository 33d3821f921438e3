// The compact buttons: one small icon split into n stacked invisible
// buttons, each with its own tooltip, enabled flag and listeners. The button
// under the pointer shows a raised frame, the pressed one a sunken frame.
// Button indexes are below the count given at creation.
#pragma once

#include "uik/window.h"

class IIcon;

class ICompactButtons : public IWindow {
public:
    // The picture shown while the widget is enabled.
    virtual void setIcon(IIcon* icon) = 0;
    // A disabled button stops reacting (no repaint).
    virtual void setButtonEnabled(unsigned int index, bool enabled) = 0;
    virtual void setButtonTooltip(unsigned int index, string const& text) = 0;
    virtual void addButtonListener(unsigned int index, EventListener* listener) = 0;
    virtual void removeButtonListener(unsigned int index, EventListener* listener) = 0;
};

// Both icons are held; either may be null.
ICompactButtons* createCompactButtons(IIcon* icon, IIcon* disabledIcon, unsigned int count);
