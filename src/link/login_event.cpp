// The login outcome event (see login_event.h).
#include "link/login_event.h"

namespace {

// Both flags are fixed by the constructor and read back unchanged by ok and timedOut.
class Outcome : public LoginEvent {
public:
    Outcome(bool ok, bool timedOut) : m_ok(ok), m_timedOut(timedOut) {}
    bool timedOut() override { return m_timedOut; }
    bool ok() override { return m_ok; }

private:
    bool m_ok;
    bool m_timedOut;
};

} // namespace

// Each call builds a new outcome object.
LoginEvent* createLoginEvent(bool ok, bool timedOut) {
    return new Outcome(ok, timedOut);
}
