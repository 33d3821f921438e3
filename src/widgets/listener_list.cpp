// Widget listener lists (see listener_list.h).
#include "widgets/listener_list.h"

#include "widgets/self_hold.h"
#include "widgets/widget_event.h"

void ListenerList::add(EventListener* listener) {
    // Null is ignored; a listener added twice is held twice and called twice.
    if (listener)
        m_listeners.push_back(Reference<EventListener>(listener));
}

void ListenerList::remove(EventListener* listener) {
    // Only the first match goes, so one duplicate remains.
    for (unsigned int i = 0; i < m_listeners.size(); ++i) {
        if (m_listeners[i].get() == listener) {
            m_listeners.erase(m_listeners.begin() + i);
            return;
        }
    }
}

namespace {

// Adapts createWidgetEvent to fire's maker signature, using the context as the source.
IBase* makeWidgetEvent(void* source) {
    return createWidgetEvent(static_cast<IBase*>(source));
}

} // namespace

void ListenerList::fireWidgetEvent(IBase* source) {
    // Nothing fires when the list is empty or nobody owns the source yet.
    if (m_listeners.empty() || !isOwned(source))
        return;
    // Holding the source keeps a listener that releases it from destroying it mid-loop.
    Reference<IBase> held(source);
    fire(makeWidgetEvent, source);
}

namespace {

struct MsgArgs {
    IBase* source;
    WParam wParam;
    LParam lParam;
};

IBase* makeMsgEvent(void* context) {
    MsgArgs* args = static_cast<MsgArgs*>(context);
    return createMsgEvent(args->source, args->wParam, args->lParam);
}

} // namespace

void ListenerList::fireMsgEvent(IBase* source, WParam wParam, LParam lParam) {
    if (m_listeners.empty() || !isOwned(source))
        return;
    Reference<IBase> held(source);
    // Lives on the stack, which suffices because fire calls every listener before returning.
    MsgArgs args = {source, wParam, lParam};
    fire(makeMsgEvent, &args);
}

namespace {

IBase* makePlainEvent(void*) {
    return createEvent();
}

} // namespace

// Plain events name no source, so no ownership check applies.
void ListenerList::fireEvent() {
    fire(makePlainEvent, nullptr);
}

void ListenerList::fire(IBase* (*makeEvent)(void* context), void* context) {
    // A copy: listeners may add or remove entries while they are called.
    vector<Reference<EventListener>> current(m_listeners);
    for (unsigned int i = 0; i < current.size(); ++i) {
        // Each listener gets its own event, released as soon as that listener's call ends.
        Reference<IBase> event(makeEvent(context));
        current[i]->onEvent(event);
    }
}
