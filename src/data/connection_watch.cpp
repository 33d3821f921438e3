// The connection watch of waiting models (see connection_watch.h).
#include "data/connection_watch.h"

#include "link/connection.h"

char const* const CONNECTION_LOST_TEXT = "connection lost";

// Forwards the connection's state events to the watch while the watch lives:
// the watch detaches it before it goes.
class ConnectionWatch::StateListener : public EventListener {
public:
    explicit StateListener(ConnectionWatch* watch) : m_watch(watch) {}
    void onEvent(IBase* event) override {
        if (m_watch)
            m_watch->onState(event);
    }
    void detach() { m_watch = nullptr; }

private:
    ConnectionWatch* m_watch;
};

ConnectionWatch::ConnectionWatch(EventListener* onLost)
    : m_onLost(onLost), m_stateListener(new StateListener(this)) {}

ConnectionWatch::~ConnectionWatch() {
    disarm();
    static_cast<StateListener*>(m_stateListener.get())->detach();
}

void ConnectionWatch::arm() {
    Connection* current = getConnection();
    if (current == m_connection.get())
        return;
    disarm();
    if (!current)
        return;
    m_connection = current;
    current->addListener(m_stateListener);
}

void ConnectionWatch::disarm() {
    if (!m_connection)
        return;
    Reference<Connection> connection(m_connection);
    m_connection = nullptr;
    connection->removeListener(m_stateListener);
}

void ConnectionWatch::onState(IBase* event) {
    if (asConnectionEvent(event)->getState() != CONNECTION_CLOSED)
        return;
    // The model may let this watch go while it is told.
    Reference<EventListener> onLost(m_onLost);
    disarm();
    onLost->onEvent(event);
}
