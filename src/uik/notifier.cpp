// The plain notifier list and the window notifier.
//
// Both walk the registrations that were there when a notification started, so
// a listener that removes itself (or another) during the walk never makes a
// later one miss the event.
//
// The window notifier keeps, per window, a doubly linked list of
// registrations. A registration carries a pin count: 1 while registered, plus
// one for every notification walk that still has to pass it. Removing it
// lowers the count; it is unlinked (and its listener released) when the count
// reaches 0, so a walk never steps onto freed memory and a registration that a
// callback removes stays callable until the walk has passed it.
#include "uik/notifier.h"

#include "uik/invariant.h"
#include "base/vector.h"

namespace {

// One place in the list. A walk holds the entries it started with; remove()
// marks the entry it takes out, so a walk that still holds it passes it by
// and the other entries keep their turn whatever the list does meanwhile.
struct ListEntry : IBase {
    explicit ListEntry(EventListener* listener) : listener(listener) {}
    Reference<EventListener> listener;
};

class ListNotifier : public Notifier {
public:
    void add(EventListener* listener) override { m_entries.push_back(new ListEntry(listener)); }

    void remove(EventListener* listener) override {
        for (unsigned int i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i]->listener.get() == listener) {
                Reference<ListEntry> entry(m_entries[i]);
                m_entries.erase(m_entries.begin() + i);
                // Released last: a listener's destructor may call back in.
                Reference<EventListener> released(entry->listener);
                entry->listener = nullptr;
                return;
            }
        }
    }

    void notify(IBase* event) override {
        Reference<IBase> held(event);
        vector<Reference<ListEntry>> walk(m_entries);
        for (unsigned int i = 0; i < walk.size(); ++i) {
            Reference<EventListener> listener(walk[i]->listener);
            if (listener)
                listener->onEvent(event);
        }
    }

private:
    vector<Reference<ListEntry>> m_entries;
};

struct WindowEntry;

struct Registration {
    WindowEntry* owner;
    Registration* prev;
    Registration* next;
    Reference<EventListener> listener;
    unsigned int msg;
    int value;
    int pins;
    bool linked;
    // Walks that hold this registration in their snapshot; the memory stays
    // until the last of them is done, even after the unlink.
    int walkers;
};

struct WindowEntry {
    IWindow* window;
    Registration* first;
    Registration* last;
};

class WindowNotifierImpl : public WindowNotifier {
public:
    void addListener(IWindow* window, EventListener* listener, unsigned int msg,
                     int value) override {
        if (!window)
            toolkitAssert("uik/window", 167);
        WindowEntry* entry = findOrCreate(window);
        Registration* r = new Registration;
        r->owner = entry;
        r->prev = entry->last;
        r->next = nullptr;
        r->listener = listener;
        r->msg = msg;
        r->value = value;
        r->pins = 1;
        r->linked = true;
        r->walkers = 0;
        if (entry->last)
            entry->last->next = r;
        else
            entry->first = r;
        entry->last = r;
    }

    void removeListener(IWindow* window, EventListener* listener, unsigned int msg,
                        int value) override {
        unpinMatching(window, listener, msg, value, false);
    }

    void removeWindow(IWindow* window) override { unpinMatching(window, nullptr, 0, 0, true); }

    void notify(IWindow* window, unsigned int msg, int value, IBase* event) override {
        Reference<IBase> heldEvent(event);
        WindowEntry* entry = find(window);
        if (!entry)
            return;
        vector<Registration*> walk;
        for (Registration* r = entry->first; r; r = r->next) {
            ++r->pins;
            ++r->walkers;
            walk.push_back(r);
        }
        for (unsigned int i = 0; i < walk.size(); ++i) {
            Registration* r = walk[i];
            if (r->linked && matches(r, msg, value)) {
                Reference<EventListener> listener(r->listener);
                if (listener)
                    listener->onEvent(event);
            }
            --r->walkers;
            unpin(r);
            if (!r->linked && r->walkers == 0)
                delete r;
        }
    }

private:
    static bool matches(Registration const* r, unsigned int msg, int value) {
        return (r->msg == msg || r->msg == 0) && (r->value == value || r->value == 0);
    }

    // Index of the first entry whose window is not below the given one.
    unsigned int lowerBound(IWindow* window) const {
        unsigned int lo = 0, hi = m_windows.size();
        while (lo < hi) {
            unsigned int mid = (lo + hi) / 2;
            if (m_windows[mid]->window < window)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

    WindowEntry* find(IWindow* window) const {
        unsigned int i = lowerBound(window);
        if (i < m_windows.size() && m_windows[i]->window == window)
            return m_windows[i];
        return nullptr;
    }

    WindowEntry* findOrCreate(IWindow* window) {
        unsigned int i = lowerBound(window);
        if (i < m_windows.size() && m_windows[i]->window == window)
            return m_windows[i];
        WindowEntry* entry = new WindowEntry;
        entry->window = window;
        entry->first = nullptr;
        entry->last = nullptr;
        m_windows.insert(m_windows.begin() + i, entry);
        return entry;
    }

    void unpinMatching(IWindow* window, EventListener* listener, unsigned int msg, int value,
                       bool all) {
        WindowEntry* entry = find(window);
        if (!entry)
            return;
        // Collect first: unpinning may unlink and free the entry.
        vector<Registration*> hits;
        for (Registration* r = entry->first; r; r = r->next) {
            if (all || (r->listener.get() == listener && r->msg == msg && r->value == value))
                hits.push_back(r);
        }
        for (unsigned int i = 0; i < hits.size(); ++i) {
            Registration* r = hits[i];
            ++r->walkers; // keeps r alive across its own unpin
            unpin(r);
            --r->walkers;
            if (!r->linked && r->walkers == 0)
                delete r;
        }
    }

    // Lowers the pin count; at 0 the registration leaves its window's list.
    void unpin(Registration* r) {
        if (!r->linked || --r->pins > 0)
            return;
        WindowEntry* entry = r->owner;
        r->linked = false;
        if (r->prev)
            r->prev->next = r->next;
        else
            entry->first = r->next;
        if (r->next)
            r->next->prev = r->prev;
        else
            entry->last = r->prev;
        r->prev = r->next = nullptr;
        r->owner = nullptr;
        // Released last: a listener's destructor may call back in.
        Reference<EventListener> listener(r->listener);
        r->listener = nullptr;
        if (!entry->first)
            eraseEntry(entry);
    }

    void eraseEntry(WindowEntry* entry) {
        unsigned int i = lowerBound(entry->window);
        if (i < m_windows.size() && m_windows[i] == entry)
            m_windows.erase(m_windows.begin() + i);
        delete entry;
    }

    vector<WindowEntry*> m_windows;
};

} // namespace

Notifier* createNotifier() {
    return new ListNotifier;
}

WindowNotifier* getWindowNotifier() {
    static WindowNotifier* notifier = nullptr;
    if (!notifier) {
        notifier = new WindowNotifierImpl;
        notifier->addRef();
    }
    return notifier;
}
