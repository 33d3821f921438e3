// The outcome of a login as its listener hears it: success (true, false), a
// refused login (false, false), or a first challenge that went unanswered
// (false, true).
#pragma once

#include "base/reference.h"

class LoginEvent : public IBase {
public:
    virtual bool timedOut() = 0;
    virtual bool ok() = 0;
};

inline LoginEvent* asLoginEvent(IBase* event) {
    return static_cast<LoginEvent*>(event);
}

LoginEvent* createLoginEvent(bool ok, bool timedOut);
