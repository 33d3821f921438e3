// The reply listener of one request of a model: it carries the caller's done
// listener to the reply handler and names the request, so that the model can
// keep its waiting requests in a list and withdraw or fail them one by one.
// Like every callback of the models it holds the model's life token, not the
// model: a reply that arrives after the model is gone reaches nothing.
#pragma once

#include "data/change_events.h"
#include "data/life_token.h"
#include "link/handler.h"

template <class T> class ReplyBinding : public EventListener {
public:
    typedef void (T::*Handler)(IBase* event, ReplyBinding* binding);

    ReplyBinding(LifeToken* life, T* target, Handler handler, EventListener* done)
        : m_life(life), m_target(target), m_handler(handler), m_done(done) {}
    void onEvent(IBase* event) override {
        if (m_life->alive())
            (m_target->*m_handler)(event, this);
    }
    EventListener* done() const { return m_done.get(); }

private:
    Reference<LifeToken> m_life;
    T* m_target;
    Handler m_handler;
    Reference<EventListener> m_done;
};

// Removes the binding from a list of waiting requests; false when it was not
// there (the request was withdrawn meanwhile).
template <class List, class B> bool takeWaiting(List& waiting, B* binding) {
    for (unsigned int i = 0; i < waiting.size(); ++i) {
        if (waiting[i].get() == binding) {
            waiting.erase(waiting.begin() + i);
            return true;
        }
    }
    return false;
}

// Withdraws every waiting request from the endpoint and tells each one's
// done listener that it failed with the text. The list is emptied first, so
// a listener may send again meanwhile.
template <class B>
void failWaiting(vector<Reference<B>>& waiting, Handler* endpoint, IObject* object,
                 string const& text) {
    vector<Reference<B>> failed;
    failed.swap(waiting);
    for (Reference<B> const& binding : failed) {
        endpoint->cancelRequest(binding);
        tellResult(binding->done(), object, true, text);
    }
}

// The same for the one request a slot may hold.
template <class B>
void failWaiting(Reference<B>& slot, Handler* endpoint, IObject* object, string const& text) {
    if (!slot)
        return;
    Reference<B> binding(slot);
    slot = nullptr;
    endpoint->cancelRequest(binding);
    tellResult(binding->done(), object, true, text);
}
