// The combo box: pick one value of an enumeration from a field showing the
// chosen value's name, an arrow button and a drop-down list. In editable
// mode the field is a text edit where a free text may be typed; in list mode
// the combo draws the name itself and the keys move through the values,
// with type-ahead on the first character. Events go through the window
// notifier, so listeners see the combo like a native control. The factory
// returns the window; its IComboBox face is cast id 9.
#pragma once

#include "base/string.h"
#include "uik/event.h"

class IEnum;
class ITextEdit;
class IWindow;

class IComboBox : public virtual IBase {
public:
    enum { ID = 9 };
    // The enumeration the combo shows and listens to (held).
    virtual void setEnum(IEnum* choices) = 0;
    // An added value with a wider name makes the combo wider.
    virtual void setGrowOnAdd(bool grow) = 0;
    // Values ordered by name instead of the enumeration's order.
    virtual void setSorted(bool sorted) = 0;
    // Minimum width in characters (of "W"); 0 for none.
    virtual void setColumns(int columns) = 0;
    // After the values change, fall back to the first value when the
    // current one disappeared (on by default).
    virtual void setKeepValid(bool keepValid) = 0;
    virtual bool isDropped() = 0;
    // The inner edit of an editable combo, else null.
    virtual ITextEdit* getTextEdit() = 0;
    virtual void setHint(string const& hint) = 0;
    // The arrow column 2 pixels narrower.
    virtual void setNarrowArrow(bool narrow) = 0;
    // The inner edit's selection; (0xFFFFFFFF, 0) without one.
    virtual void getSelection(unsigned int& start, unsigned int& end) = 0;
    virtual void setSelection(unsigned int start, unsigned int end) = 0;
    // Shows the value's name ("unknown" without one) and calls the value
    // listeners, changed or not.
    virtual void setValue(unsigned int value) = 0;
    virtual void selectFirst() = 0;
    // The current value, or else the first value whose name is the text;
    // false when neither gives one.
    virtual bool getValue(unsigned int& value) = 0;
    // Reads the enumeration again.
    virtual void refresh() = 0;
    // Widget events after every setValue.
    virtual void addValueListener(EventListener* listener) = 0;
    virtual void removeValueListener(EventListener* listener) = 0;
    // Message events (the combo, the key, the flags) for each key press.
    virtual void addKeyListener(EventListener* listener) = 0;
    virtual void removeKeyListener(EventListener* listener) = 0;
    // The combo, its inner edit or its open list has the focus.
    virtual bool hasFocusInside() = 0;
    // Widget events when the focus enters the combo, and when it leaves the
    // combo with all its parts.
    virtual void addFocusListener(EventListener* listener) = 0;
    virtual void removeFocusListener(EventListener* listener) = 0;
    virtual void addFocusLostListener(EventListener* listener) = 0;
    virtual void removeFocusLostListener(EventListener* listener) = 0;
};

// New and unrealised; the caller takes the first reference.
IWindow* createComboBox(IEnum* choices, bool editable);
