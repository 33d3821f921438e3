// Launcher entries and groups, their ordering and the fitting of the root
// into a height with "More".
#include "objwin/launcher_entries.h"

#include "widgets/window_manager.h"

namespace {

// A plain entry that has no sub-entries. count() is 0, so callers treat it as a leaf, and the
// group-only methods answer as if every row were visible. The title, icon and listener may each be
// empty.
class EntryBase : public IMenuEntry {
public:
    EntryBase(string const& title, IIcon* icon, EventListener* listener)
        : m_title(title), m_icon(icon), m_listener(listener) {}
    string getText() override { return m_title; }
    IIcon* getIcon() override { return m_icon; }
    void setIcon(IIcon* icon) override { m_icon = icon; }
    unsigned int count() override { return 0; }
    IMenuEntry* getEntry(unsigned int) override { return nullptr; }
    bool add(IMenuEntry*, unsigned int) override { return false; }
    int entryAtRow(unsigned int row) override { return static_cast<int>(row); }
    unsigned int rowOfEntry(unsigned int index) override { return index; }
    void setEntryVisible(unsigned int, bool) override {}
    bool isEntryVisible(unsigned int) override { return true; }
    // With no listener, activating does nothing. Otherwise a fresh event goes to the listener, and
    // the local references keep the listener held while onEvent runs.
    void activate() override {
        if (!m_listener)
            return;
        Reference<EventListener> listener(m_listener);
        Reference<IBase> event(createEvent());
        listener->onEvent(event);
    }

private:
    string m_title;
    Reference<IIcon> m_icon;
    Reference<EventListener> m_listener;
};

// One sub-entry of a group, with the priority it was added at and whether it takes a row now.
struct Slot {
    Reference<IMenuEntry> entry;
    unsigned int priority;
    bool visible;
};

class LauncherGroup : public EntryBase {
public:
    LauncherGroup(string const& title, bool sortByTitle)
        : EntryBase(title, nullptr, nullptr), m_sortByTitle(sortByTitle) {}
    unsigned int count() override { return m_slots.size(); }
    IMenuEntry* getEntry(unsigned int index) override {
        return index < m_slots.size() ? m_slots[index].entry.get() : nullptr;
    }
    // Inserts after every slot whose key compares equal or lower, so equal keys keep the order
    // they were added in. For example, with priorities 10, 20, 20, a new 20 goes to index 3.
    // Titles are ordered by string compare.
    bool add(IMenuEntry* entry, unsigned int priority) override {
        unsigned int at = 0;
        if (m_sortByTitle) {
            string title = entry->getText();
            while (at < m_slots.size() && m_slots[at].entry->getText().compare(title) <= 0)
                ++at;
        } else {
            while (at < m_slots.size() && m_slots[at].priority <= priority)
                ++at;
        }
        Slot slot;
        slot.entry = entry;
        slot.priority = priority;
        slot.visible = true;
        m_slots.insert(m_slots.begin() + at, slot);
        return true;
    }
    // Counts down over the visible slots only. For example, with visibility true, false, true, row
    // 1 skips slot 0 (row becomes 0), passes hidden slot 1 and returns 2.
    int entryAtRow(unsigned int row) override {
        for (unsigned int i = 0; i < m_slots.size(); ++i) {
            if (m_slots[i].visible && row-- == 0)
                return static_cast<int>(i);
        }
        return -1;
    }
    // Counts the visible slots before the index. An index past the end counts every visible slot.
    unsigned int rowOfEntry(unsigned int index) override {
        unsigned int row = 0;
        for (unsigned int i = 0; i < index && i < m_slots.size(); ++i)
            row += m_slots[i].visible ? 1 : 0;
        return row;
    }
    void setEntryVisible(unsigned int index, bool visible) override {
        if (index < m_slots.size())
            m_slots[index].visible = visible;
    }
    bool isEntryVisible(unsigned int index) override {
        return index < m_slots.size() && m_slots[index].visible;
    }

private:
    vector<Slot> m_slots;
    bool m_sortByTitle;
};

// Opens or raises the producer's window through the window manager on any event; the event itself
// is ignored.
class ProducerListener : public EventListener {
public:
    explicit ProducerListener(IWindowProducer* producer) : m_producer(producer) {}
    void onEvent(IBase*) override { openWindow(m_producer.get(), nullptr); }

private:
    Reference<IWindowProducer> m_producer;
};

// The title that findGroup makes into an unsorted group; every other new group sorts by title.
char const MORE[] = "More";

} // namespace

IMenuEntry* createLauncherEntry(string const& title, IIcon* icon, EventListener* listener) {
    return new EntryBase(title, icon, listener);
}

IMenuEntry* createLauncherGroup(string const& title, bool sortByTitle) {
    return new LauncherGroup(title, sortByTitle);
}

EventListener* createProducerListener(IWindowProducer* producer) {
    return new ProducerListener(producer);
}

// The root keeps priority order, and "More" is added at the highest unsigned priority so that it
// sorts after the entries added below it. fit relies on "More" being the root's last entry.
LauncherEntries::LauncherEntries() : m_root(createLauncherGroup(string(), false)) {
    m_more = findGroup(MORE, 0xFFFFFFFFu);
}

// Adding at one priority to both groups keeps the plain entries in the same relative order in the
// root and in "More". fit pairs them by walking both from the end.
void LauncherEntries::addEntry(IMenuEntry* entry, unsigned int priority) {
    Reference<IMenuEntry> hold(entry);
    m_root->add(entry, priority);
    m_more->add(entry, priority);
}

// A linear search over all root entries by exact title. Only when nothing matches is a group made
// and added at the given priority.
IMenuEntry* LauncherEntries::findGroup(string const& name, unsigned int priority) {
    for (unsigned int i = 0; i < m_root->count(); ++i) {
        IMenuEntry* entry = m_root->getEntry(i);
        if (entry->getText() == name)
            return entry;
    }
    Reference<IMenuEntry> group(createLauncherGroup(name, !(name == MORE)));
    m_root->add(group, priority);
    return group;
}

void LauncherEntries::addToGroup(string const& group, IMenuEntry* entry, unsigned int priority) {
    Reference<IMenuEntry> hold(entry);
    findGroup(group, priority)->add(entry, priority);
}

// Rows counts the rows available. For example, with A, B, C, D, More and rows 3, "More" shows and
// counter starts at 2: D and C stay below 4 and are hidden, B and A reach 4 and show, so A, B and
// More fill the 3 rows.
void LauncherEntries::fit(int rows) {
    unsigned int n = m_root->count();
    // An empty root has no "More" to show or hide.
    if (n == 0)
        return;
    unsigned int moreIndex = n - 1;
    bool showMore = rows < static_cast<int>(n) - 1;
    m_root->setEntryVisible(moreIndex, showMore);
    // When shown, "More" takes one of the rows away from the plain entries.
    int counter = showMore ? rows - 1 : rows;
    int twin = static_cast<int>(m_more->count()) - 1;
    for (int i = static_cast<int>(n) - 2; i >= 0; --i) {
        // Entries with sub-entries are never hidden here and add nothing to counter. The number
        // hidden is n minus rows among the plain entries.
        if (m_root->getEntry(i)->count() != 0)
            continue;
        bool shown = counter >= static_cast<int>(n) - 1;
        m_root->setEntryVisible(i, shown);
        // The twin of a hidden root entry shows in "More"; the twin of a shown one is hidden.
        if (twin >= 0)
            m_more->setEntryVisible(twin--, !shown);
        ++counter;
    }
}

// Counts the root entries that have sub-entries, plus "More" itself.
unsigned int LauncherEntries::minimumRows() {
    unsigned int rows = 0;
    for (unsigned int i = 0; i < m_root->count(); ++i) {
        if (m_root->getEntry(i)->count() != 0 || m_root->getEntry(i) == m_more.get())
            ++rows;
    }
    return rows;
}

// For example, with n = 3, from 2 forward, the next tried is 0. If from is the only visible entry,
// the n-th step lands on it again and returns it.
int nextVisibleEntry(IMenuEntry* group, int from, bool forward) {
    int n = group ? static_cast<int>(group->count()) : 0;
    // Any from outside -1..n-1 is treated as -1, so the walk starts at the first (or last) entry.
    if (from < -1 || from >= n)
        from = -1;
    int at = from;
    for (int step = 0; step < n; ++step) {
        if (at == -1)
            at = forward ? 0 : n - 1;
        else
            at = forward ? (at + 1) % n : (at + n - 1) % n;
        if (group->isEntryVisible(static_cast<unsigned int>(at)))
            return at;
    }
    return -1;
}
