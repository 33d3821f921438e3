// The header: a section title on an etched line, optionally with an icon in
// front, above one content child; a click on the title band reports to one
// listener (sections that fold open and shut use it). It forwards the
// label-column protocol (cast id 109) to its child while the child has it.
#pragma once

#include "uik/window.h"

class IIcon;

class IHeader : public IWindow {
public:
    // Null removes the icon.
    virtual void setIcon(IIcon* icon) = 0;
    // At most one listener: a second one while one is set stops the process.
    virtual void setListener(EventListener* listener) = 0;
    // Clears the listener when it is the given one.
    virtual void removeListener(EventListener* listener) = 0;
};

IHeader* createHeader(string const& title);
