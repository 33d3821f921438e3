// Two small faces through which field views watch a widget's value: the
// notify source (cast id 201), a plain listener registry, and the value
// (cast id 213), a pointer to the current value with listeners told when it
// changes. The check box answers both with its checked flag; the field
// views publish their values through the same value face.
#pragma once

#include "uik/event.h"

class INotifySource : public virtual IBase {
public:
    enum { ID = 201 };
    virtual void addListener(EventListener* listener) = 0;
    // Removes the first entry equal to the listener.
    virtual void removeListener(EventListener* listener) = 0;
};

class IValue : public virtual IBase {
public:
    enum { ID = 213 };
    // The current value, or null when there is none.
    virtual void* value() = 0;
    virtual void addValueListener(EventListener* listener) = 0;
    virtual void removeValueListener(EventListener* listener) = 0;
};
