// Object holders: the live copy of one device object that is not a table row
// (a settings form, or the object behind a form opened from a row, picked
// by an id selector). A holder reads the object with its get command, writes
// it with its set command, keeps it current by a subscription or by polling
// while it has listeners, tells those listeners when it changed, and offers
// it by provider name (the path's hops and 0xffff). Shared holders are found
// by path through the holder registry: getObjectHolder(path) gives the
// holder's IObjectHolder* as a void*.
#pragma once

#include "data/object.h"

unsigned int const OBJECT_HOLDER_ID = 1004;

class IObjectHolder : public IObjectOwner {
public:
    using IObjectOwner::commit;
    using IObjectOwner::refresh;

    // Stops polling, lets the object go, unsubscribes and leaves the
    // registries; the holder answers nothing afterwards.
    virtual void close() = 0;
    // The id key and value put into every get and set (0xffffffff: none).
    virtual void setSelector(unsigned int key, unsigned int value) = 0;
    virtual unsigned int getSelector() = 0;
    // Polling every interval ms with the filter (0: keep current by a
    // subscription instead).
    virtual void setRefresh(unsigned int interval, unsigned int filter) = 0;
    virtual IObject* getObject() = 0;
    virtual void setGetCommand(unsigned int command, bool enabled) = 0;
    virtual void setSetCommand(unsigned int command, bool enabled) = 0;
    // Told when the device's command policies have arrived.
    virtual void addReadyListener(EventListener* listener) = 0;
    virtual void removeReadyListener(EventListener* listener) = 0;
    virtual bool isGetEnabled() = 0;
    virtual bool isSetEnabled() = 0;
    // Subscribes (or prepares polling), fetches the policies and reads the
    // object; false when already open or the subscription was refused.
    virtual bool open() = 0;
    virtual bool unsubscribe() = 0;
    // Reads the object with the filter.
    virtual void refresh(unsigned int filter) = 0;
    // Writes the object; done (may be null) hears the outcome once.
    virtual void commit(EventListener* done) = 0;
};

inline IObjectHolder* asObjectHolder(IBase* base) {
    return base ? static_cast<IObjectHolder*>(base->cast(OBJECT_HOLDER_ID)) : nullptr;
}

// A new holder (count 0) of the object (never null) at the path (hops ended
// by 0xffffffff; the holder keeps a copy). A shared
// holder (unshared false) enters the holder registry under the path.
IObjectHolder* createObjectHolder(IObject* object, unsigned int const* path, bool unshared);
