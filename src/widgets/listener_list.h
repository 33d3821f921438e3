// A widget's own list of listeners: one reference each, removal of the first
// equal entry, and a call of every listener with an event of its own.
#pragma once

#include "base/vector.h"
#include "uik/event.h"

class ListenerList {
public:
    void add(EventListener* listener);
    // Removes the first entry equal to the listener, if any.
    void remove(EventListener* listener);
    bool empty() const { return m_listeners.empty(); }
    unsigned int size() const { return m_listeners.size(); }
    void clear() { m_listeners.clear(); }

    // Calls the listeners the list holds when the call starts, in order,
    // each with a fresh widget event about the source, released after the
    // call. The source is held meanwhile, so a listener may release it; a
    // source nobody owns yet fires nothing (see self_hold.h).
    void fireWidgetEvent(IBase* source);
    // The same with message events (source, wParam, lParam).
    void fireMsgEvent(IBase* source, WParam wParam, LParam lParam);
    // The same with plain events (createEvent).
    void fireEvent();
    // The same with events from a maker, one per listener.
    void fire(IBase* (*makeEvent)(void* context), void* context);

private:
    vector<Reference<EventListener>> m_listeners;
};
