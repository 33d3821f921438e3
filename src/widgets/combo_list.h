// The combo box's drop-down list: a borderless, topmost popup with one row
// per value, a vertical scroll bar when the rows do not fit, hover
// highlighting and click-to-choose. It lives only while the list is open and
// holds the mouse capture meanwhile, while the combo keeps the focus.
#pragma once

#include "base/geometry.h"
#include "uik/window.h"

class IEnum;

// What the list asks of the combo that opened it.
class IComboListOwner {
public:
    // The combo's window (the list's parent).
    virtual IWindow* comboWindow() = 0;
    virtual void raiseArrow() = 0;
    virtual void closeList() = 0;
    // The user chose a value.
    virtual void chooseValue(unsigned int value) = 0;

protected:
    ~IComboListOwner() {}
};

// The value the list highlights when the combo had none.
unsigned int const ComboListNone = 0xFFFFFFFEu;

class IComboList : public IWindow {
public:
    // Reads the values again (after a change of the choices).
    virtual void fill() = 0;
    virtual void highlightValue(unsigned int value) = 0;
    // The highlighted value; ComboNone when no row is.
    virtual unsigned int highlighted() = 0;
};

IComboList* createComboList(IComboListOwner* owner, IEnum* choices, unsigned int selected,
                            bool sorted);
