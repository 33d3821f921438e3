// Lifetime guards for callbacks that may outlive their target: a model owns a
// LifeToken and ends it when it goes; listeners and reply bindings hold the
// token (not the model) and call through only while it lives. So a reply,
// notification or timer that arrives after its model is gone reaches nothing.
#pragma once

#include "base/reference.h"
#include "uik/event.h"

class LifeToken : public IBase {
public:
    LifeToken() : m_alive(true) {}
    bool alive() const { return m_alive; }
    void end() { m_alive = false; }

private:
    bool m_alive;
};

// Calls the target's member function while the token lives.
template <class T> class GuardedListener : public EventListener {
public:
    typedef void (T::*Member)(IBase*);
    GuardedListener(LifeToken* token, T* target, Member member)
        : m_token(token), m_target(target), m_member(member) {}
    void onEvent(IBase* event) override {
        if (m_token->alive())
            (m_target->*m_member)(event);
    }

private:
    Reference<LifeToken> m_token;
    T* m_target;
    Member m_member;
};

template <class T>
GuardedListener<T>* createGuardedListener(LifeToken* token, T* target, void (T::*member)(IBase*)) {
    return new GuardedListener<T>(token, target, member);
}
