// A notifier that knows when it is watched: models that follow a source only
// while somebody listens to them (an enumeration over a device table, a list
// kept in an object) subscribe to that source when their first listener
// arrives and let go of it when their last one leaves.
#pragma once

#include "base/vector.h"
#include "uik/notifier.h"

class WatchedNotifier : public Notifier {
public:
    WatchedNotifier();

    void add(EventListener* listener) override;
    // Removing a listener that is not there does nothing.
    void remove(EventListener* listener) override;
    void notify(IBase* event) override;

    bool isWatched() const { return !m_listeners.empty(); }

protected:
    virtual void onFirstListener() {}
    virtual void onLastListener() {}

private:
    Reference<Notifier> m_list;
    // The registered listeners, for the count; the list holds the references.
    vector<EventListener*> m_listeners;
};
