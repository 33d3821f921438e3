// Doit and terminal objects: the owners of one record that a form fills and
// commits. A doit sends the record's fields as one request with its command
// to its path and tells the committer the outcome; a terminal object hands
// the fields to the function that opens a terminal window. Descriptor slots
// run them through IObjectDoit (cast 1013).
#pragma once

#include "base/string.h"
#include "data/object.h"

unsigned int const OBJECT_DOIT_ID = 1013;

class IObjectDoit : public IObjectOwner {
public:
    virtual IObject* getObject() = 0;
    // Runs with the record's fields; the listener (may be null) hears the
    // outcome once.
    virtual void perform(EventListener* listener) = 0;
    // Forgets the oldest waiting run of this listener: it hears nothing.
    virtual void cancel(EventListener* listener) = 0;
    // The title of a failed run's error box (empty: "Couldn't perform action").
    virtual void setErrorPrefix(string const& prefix) = 0;
    // A question the user confirms before the run (empty: none).
    virtual void setConfirm(string const& text) = 0;
    virtual string getConfirm() = 0;
};

inline IObjectDoit* asObjectDoit(IBase* base) {
    return base ? static_cast<IObjectDoit*>(base->cast(OBJECT_DOIT_ID)) : nullptr;
}

// A new doit (count 0) of the record (with a packer) at the path (kept by
// pointer: it must outlive the doit) with the command code.
IObjectDoit* createObjectDoit(IObject* record, unsigned int const* path, unsigned int command);
// A new terminal object (count 0) of the record and the opener.
IObjectDoit* createObjectTerminal(IObject* record, void (*opener)(kx::message const&));
