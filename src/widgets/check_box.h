// The check box and the radio button: one lightweight widget class, a
// 16-pixel picture (box or circle) with an optional label to its right. A
// check box toggles itself; a radio button asks its radio band to select it.
// The factories return the window; its ICheckBox face is cast id 8.
#pragma once

#include "base/string.h"
#include "uik/event.h"

class IIcon;
class IRadioBand;
class IWindow;

class ICheckBox : public virtual IBase {
public:
    enum { ID = 8 };
    virtual void setTooltip(string const& text) = 0;
    // A change repaints and calls the change listeners.
    virtual void setChecked(bool checked) = 0;
    virtual bool isChecked() = 0;
    // False: the read-only look, disabled, no tab stop.
    virtual void setEditable(bool editable) = 0;
    virtual bool isEditable() = 0;
    // Replaces the mark and the disabled mark pictures.
    virtual void setMarkIcons(IIcon* mark, IIcon* disabledMark) = 0;
    virtual void addListener(EventListener* listener) = 0;
    virtual void removeListener(EventListener* listener) = 0;
};

// New, unrealised widgets; the caller takes the first reference.
IWindow* createCheckBox(string const& label);
// The band is held with a reference; it is told nothing until the user
// picks the button.
IWindow* createRadioButton(string const& label, IRadioBand* band);
