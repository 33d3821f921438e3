// The watched notifier: the plain notifier list, counted.
#include "uik/watched_notifier.h"

WatchedNotifier::WatchedNotifier() : m_list(createNotifier()) {}

void WatchedNotifier::add(EventListener* listener) {
    m_list->add(listener);
    m_listeners.push_back(listener);
    if (m_listeners.size() == 1)
        onFirstListener();
}

void WatchedNotifier::remove(EventListener* listener) {
    for (unsigned int i = 0; i < m_listeners.size(); ++i) {
        if (m_listeners[i] == listener) {
            m_listeners.erase(m_listeners.begin() + i);
            m_list->remove(listener);
            if (m_listeners.empty())
                onLastListener();
            return;
        }
    }
}

void WatchedNotifier::notify(IBase* event) {
    // The list may be the last thing holding this notifier's owner alive.
    Reference<Notifier> self(this);
    m_list->notify(event);
}
