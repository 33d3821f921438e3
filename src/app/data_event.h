// An event that carries bytes: what the terminal sends towards the host
// (keys, pasted text, answers), one event per piece.
#pragma once

#include "base/reference.h"
#include "base/string.h"

// Like the toolkit's other events, IBase is the first, non-virtual base, so a
// listener reaches the bytes with asDataEvent.
class DataEvent : public IBase {
public:
    // A copy of the bytes.
    virtual string getData() = 0;
};

// A new event (count 0) holding a copy of the bytes.
DataEvent* createDataEvent(string const& data);

inline DataEvent* asDataEvent(IBase* event) {
    return static_cast<DataEvent*>(event);
}
