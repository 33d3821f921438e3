// Models wait for the device without time-outs; what ends a wait that can
// no longer be answered is the loss of the connection. A ConnectionWatch,
// armed while its model waits, listens to the current connection and calls
// the model's listener once when that connection goes down, so the model can
// tell everybody waiting on it that the wait failed ("connection lost").
// Without a current connection (in-process work) arming does nothing.
#pragma once

#include "base/reference.h"
#include "base/string.h"
#include "uik/event.h"

class Connection;

// The text with which a model tells its waiting listeners of the loss.
extern char const* const CONNECTION_LOST_TEXT;

class ConnectionWatch {
public:
    // onLost is called with the connection's state event; the model binds it
    // through its life token so that a late call reaches nothing.
    explicit ConnectionWatch(EventListener* onLost);
    ~ConnectionWatch();
    ConnectionWatch(ConnectionWatch const&) = delete;
    ConnectionWatch& operator=(ConnectionWatch const&) = delete;

    // Listens to the current connection (again, when it changed meanwhile).
    void arm();
    void disarm();
    bool armed() const { return m_connection.get() != nullptr; }

private:
    class StateListener;
    void onState(IBase* event);

    Reference<EventListener> m_onLost;
    Reference<EventListener> m_stateListener;
    Reference<Connection> m_connection;
};
