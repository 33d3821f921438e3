// The radio band: not a window, but the object that ties radio buttons
// together so that exactly one is checked, and tells its listeners which
// one was chosen (a widget event whose source is the button). It holds no
// reference on the buttons.
#pragma once

#include "widgets/check_box.h"

class IRadioBand : public IBase {
public:
    // Checks the button and unchecks the one selected before; the listeners
    // hear of it after both changes. Selecting the selected one does nothing.
    virtual void select(ICheckBox* button) = 0;
    virtual void addListener(EventListener* listener) = 0;
    virtual void removeListener(EventListener* listener) = 0;
    // A radio button going away: the band forgets it when it is the
    // selected one, so no later selection reaches a destroyed button.
    virtual void forget(ICheckBox* button) = 0;
};

IRadioBand* createRadioBand();
