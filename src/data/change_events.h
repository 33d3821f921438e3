// The events through which models tell the windows what changed: the
// container event (objects added, changed, removed or moved, the whole
// content changed, a load failed) and the result event that answers one
// write. A listener knows which one it receives from where it registered, and
// reads it through the as... helpers.
#pragma once

#include "base/reference.h"
#include "base/string.h"
#include "base/vector.h"
#include "uik/event.h"

class IObject;

enum ContainerEventKind {
    CONTAINER_ADDED = 0,
    CONTAINER_CHANGED = 1,
    CONTAINER_REMOVED = 2,
    CONTAINER_MOVED = 3,
    CONTAINER_ALL_CHANGED = 4,
    CONTAINER_ERROR = 5,
};

// An argument that names no object (all changed, a single-object model).
unsigned int const NO_EVENT_ARG = 0xFFFFFFFFu;

class ContainerEvent : public IBase {
public:
    virtual unsigned int getKind() = 0;
    // The object's id, 0xffffffff, or an error code.
    virtual unsigned int getArg() = 0;
    // True while more events of the same batch follow.
    virtual bool getFlag() = 0;
    // The sending model (may be null).
    virtual IBase* getSource() = 0;
};

class ObjectResultEvent : public IBase {
public:
    virtual IObject* getObject() = 0;
    virtual bool failed() = 0;
    // Why a write failed without a device reply to show (nothing could be
    // sent); empty otherwise.
    virtual string getText() = 0;
};

inline ContainerEvent* asContainerEvent(IBase* event) {
    return static_cast<ContainerEvent*>(event);
}
inline ObjectResultEvent* asResultEvent(IBase* event) {
    return static_cast<ObjectResultEvent*>(event);
}

// A new event (count 0) holding a reference to the source when there is one.
ContainerEvent* createContainerEvent(IBase* source, unsigned kind, unsigned arg, bool flag);
// A new event (count 0) holding a reference to the object.
ObjectResultEvent* createResultEvent(IObject* object, bool failed);
ObjectResultEvent* createResultEvent(IObject* object, bool failed, string const& text);

// Tells done (when there is one) the outcome of a write of the object.
void tellResult(EventListener* done, IObject* object, bool failed, string const& text);

// Tells every listener of a single-object model that its content changed. A
// listener may come or go while the others are told, so the list is copied.
template <class List> void tellChanged(List const& listeners, IBase* source) {
    vector<Reference<EventListener>> told;
    for (Reference<EventListener> const& listener : listeners)
        told.push_back(listener);
    for (Reference<EventListener> const& listener : told) {
        Reference<IBase> event(
            createContainerEvent(source, CONTAINER_CHANGED, NO_EVENT_ARG, false));
        listener->onEvent(event);
    }
}

// Drops the first entry of the listener from a list of listeners.
template <class List> void eraseListener(List& listeners, EventListener* listener) {
    for (auto it = listeners.begin(); it != listeners.end(); ++it) {
        if (it->get() == listener) {
            listeners.erase(it);
            return;
        }
    }
}
