// A listener that calls a member of a window and holds a reference on it.
// The windows hand these to the request layer and to their panes, so a late
// answer reaches a live window (which by then shows nothing more) rather
// than a freed one.
#pragma once

#include "uik/event.h"

template <class T> class WindowListener : public EventListener {
public:
    typedef void (T::*Member)(IBase*);
    WindowListener(T* window, Member member) : m_window(window), m_member(member) {}
    void onEvent(IBase* event) override { (m_window.get()->*m_member)(event); }

private:
    Reference<T> m_window;
    Member m_member;
};

template <class T> WindowListener<T>* createWindowListener(T* window, void (T::*member)(IBase*)) {
    return new WindowListener<T>(window, member);
}
