// The events a table hands its owner: TableEvent for a row (activation, a
// move within the table, the context menu) and KeyBindingEvent for a key
// that the owner bound. Both are counted and made with a count of 0; like
// every event interface of the toolkit they have IBase as their first base,
// so a listener reaches them from the IBase* it receives with the as...
// helpers.
#pragma once

#include "base/reference.h"

class IObject;
class IWindow;

class TableEvent : public IBase {
public:
    // The row's object in the main source (null when the key names none).
    virtual IObject* getObject() = 0;
    // The owner column under the point, -1 when none.
    virtual int getColumn() = 0;
    // Answers null.
    virtual void* getReserved() = 0;
    // The row's key, -1 when none.
    virtual unsigned int getKey() = 0;
    // The table; the event holds a reference on it.
    virtual IWindow* getTable() = 0;
    virtual bool isDoubleClick() = 0;
    // The point lies on the row's own comment line (the ";;; " line).
    virtual bool isCommentLine() = 0;
};

TableEvent* createTableEvent(IWindow* table, IObject* object, int column, unsigned int key,
                             bool doubleClick, bool commentLine = false);

inline TableEvent* asTableEvent(IBase* event) {
    return static_cast<TableEvent*>(event);
}

class KeyBindingEvent : public IBase {
public:
    // The tag the binding was added with.
    virtual int getTag() = 0;
    // The key code that matched: the virtual-key code, bit 31 set with Ctrl.
    virtual unsigned int getKey() = 0;
};

KeyBindingEvent* createKeyBindingEvent(int tag, unsigned int key);

inline KeyBindingEvent* asKeyBindingEvent(IBase* event) {
    return static_cast<KeyBindingEvent*>(event);
}

// Bit 31 of a key binding's code: the binding wants Ctrl held.
unsigned int const KEY_BINDING_CTRL = 0x80000000u;
