// The owner of a nested object: it holds the object made for one outer
// record and is set as that object's owner, so that forms can follow the
// nested object like any other. Its changes are told to its own listeners
// and passed on to the outer object's owner; writes and reads go through the
// outer object, which carries the nested one to and from the device.
#pragma once

#include "data/object.h"

class NestedObjectOwner : public IObjectOwner {
public:
    // The object that holds the nested one (may be null) is not held, since
    // it owns this owner; it must call detach() before it goes.
    virtual void detach() = 0;
};

// A new owner (count 0) holding the nested object (one reference) and set as
// its owner.
NestedObjectOwner* createNestedObjectOwner(IObject* nested, IObject* outer);
