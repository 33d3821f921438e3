// Events and listeners of the window toolkit: the callback interface that
// timers, windows, notifiers and widgets call, the listeners that bind a plain
// function or an object's member function, and the bare and message events.
// Every event is reference counted and made with a count of 0: the receiver
// (or the code that fires it) takes the first reference.
#pragma once

#include "base/reference.h"
#include "uik/params.h"

// The one callback interface of the toolkit; what the event is follows from
// where the listener was registered.
class EventListener : public virtual IBase {
public:
    virtual void onEvent(IBase* event) = 0;
};

// A listener that calls a plain function with the event.
class FunctionListener : public EventListener {
public:
    explicit FunctionListener(void (*function)(IBase*)) : m_function(function) {}
    void onEvent(IBase* event) override;

private:
    void (*m_function)(IBase*);
};

// A listener bound to a target object and one of its member functions. It
// holds no reference on the target: the target's owner removes the listener
// before the target goes.
template <class T> class MemberListener : public EventListener {
public:
    typedef void (T::*Member)(IBase*);
    MemberListener(T* target, Member member) : m_target(target), m_member(member) {}
    void onEvent(IBase* event) override { (m_target->*m_member)(event); }
    T* getTarget() const { return m_target; }

private:
    T* m_target;
    Member m_member;
};

template <class T> MemberListener<T>* createMemberListener(T* target, void (T::*member)(IBase*)) {
    return new MemberListener<T>(target, member);
}

// A member listener for a source that may outlive its target: the target
// detaches it as it goes, and an event that comes later reaches nothing.
template <class T> class DetachableListener : public EventListener {
public:
    typedef void (T::*Member)(IBase*);
    DetachableListener(T* target, Member member) : m_target(target), m_member(member) {}
    void onEvent(IBase* event) override {
        if (m_target)
            (m_target->*m_member)(event);
    }
    void detach() { m_target = nullptr; }

private:
    T* m_target;
    Member m_member;
};

template <class T>
DetachableListener<T>* createDetachableListener(T* target, void (T::*member)(IBase*)) {
    return new DetachableListener<T>(target, member);
}

// A bare signal with no fields.
IBase* createEvent();

// A window message turned into an event: its source and the two parameters.
// Event interfaces have IBase as their first, non-virtual base, so a
// listener turns the IBase* it receives into the interface it expects with a
// static_cast (the as... helpers below).
class IMsgEvent : public IBase {
public:
    virtual IBase* getSource() = 0;
    virtual WParam getWParam() = 0;
    virtual LParam getLParam() = 0;
};

// The event holds one reference on the source.
IBase* createMsgEvent(IBase* source, WParam wParam, LParam lParam);

inline IMsgEvent* asMsgEvent(IBase* event) {
    return static_cast<IMsgEvent*>(event);
}
