// The window manager's bookkeeping: tracked windows, the kind table of
// last-placement records, the session's open-window records and the reopen
// cycle (lookups through the provider registry, at most 6000 ms of waiting,
// then the windows open bottom first so the topmost ends on top).
#include "widgets/window_manager.h"

#include "base/stream.h"
#include "uik/dpi.h"
#include "uik/invariant.h"
#include "uik/pack.h"
#include "uik/placement.h"
#include "uik/provider.h"
#include "uik/settings_manager.h"
#include "uik/settings_message.h"
#include "uik/timer.h"

namespace {

// The source name handed to toolkitAssert.
char const MANAGER_SOURCE[] = "uik/winmgr";
// The id of no record: kindRecord answers it for an unknown key, and getSettings is asked with it
// for a fresh record whose id comes back through the pointer argument.
unsigned int const NoRecord = 0xFFFFFFFFu;

// Taken from the platform on first use unless setToolWindowSystem put another system here first.
IToolWindowSystem* g_system = nullptr;
// The fallback producerOfAnswer asks when an answer does not cast to a window producer itself.
ProducerOfAnswer g_producerOfAnswer = nullptr;

IToolWindowSystem* windowSystem() {
    if (!g_system)
        g_system = getPlatformToolWindowSystem();
    return g_system;
}

// A list of 32-bit words; a trailing partial word is ignored.
vector<unsigned int> readWords(IMessage* record, char const* key) {
    vector<unsigned int> words;
    unpackArray32(record ? record->get(key) : nullptr, words);
    return words;
}

// Bounds are four signed 16-bit values: left, top, right, bottom.
string packBounds(Rect const& r) {
    vector<unsigned int> values;
    values.push_back(static_cast<unsigned int>(r.left));
    values.push_back(static_cast<unsigned int>(r.top));
    values.push_back(static_cast<unsigned int>(r.right));
    values.push_back(static_cast<unsigned int>(r.bottom));
    return packArray16(values);
}

bool unpackBounds(string const* value, Rect& r) {
    vector<unsigned int> v;
    // Four 16-bit values make exactly 8 bytes; any other size returns false and leaves r
    // untouched.
    if (!value || value->size() != 8 || !unpackArray16(value, v))
        return false;
    // The short casts restore the sign, so a stored 0xFFF8 reads back as -8 for a window left of
    // or above the origin.
    r = Rect(static_cast<short>(v[0]), static_cast<short>(v[1]), static_cast<short>(v[2]),
             static_cast<short>(v[3]));
    return true;
}

// The record must not be null; a missing key gives an empty string.
string textOf(IMessage* record, char const* key) {
    string const* value = record->get(key);
    return value ? *value : string();
}

// A window with neither type nor subtype has no kind: it keeps no placement record and is neither
// saved as open nor reopened.
bool hasKind(string const& type, string const& subtype) {
    return !type.empty() || !subtype.empty();
}

// One per open window the manager tracks; producer is null for a ready object handed to
// openWindow, and producer with argument identify the window in findTracked.
struct TrackedWindow {
    Reference<IWindowProducer> producer;
    Reference<IBase> object;
    IWindow* window;
    Reference<IPersistent> persistent;
    string type;
    string subtype;
    void* argument;
};

// One per id of the session's "open" list, at the same index as its lookup; producer comes from
// the answer, and record is the state the reopened window restores.
struct PendingSlot {
    Reference<IWindowProducer> producer;
    Reference<IMessage> record;
};

// key is type and subtype joined; id names the settings record with the kind's last placement.
struct KindEntry {
    string key;
    unsigned int id;
};

class WindowManagerImpl;

// The open-window records are gone from the settings once looked up; the
// records their windows named as their own go once the windows are open.
void dropSubRecords(vector<PendingSlot> const& pending) {
    for (PendingSlot const& slot : pending)
        removeSubSettings(slot.record);
}

// Hands one lookup's answer to the manager, once, with the reopen cycle
// (login) that asked: an answer of an earlier cycle must not fill a slot of
// the next one.
class ReopenConsumer : public IObjectConsumer {
public:
    // Holds a reference on the manager until its first consume, which clears it, so a second call
    // does nothing.
    ReopenConsumer(WindowManagerImpl* manager, unsigned int cycle, unsigned int index)
        : m_manager(manager), m_cycle(cycle), m_index(index) {}
    void consume(IBase* object) override;

private:
    Reference<WindowManagerImpl> m_manager;
    unsigned int m_cycle;
    unsigned int m_index;
};

class WindowManagerImpl : public WindowManager {
public:
    // m_cycle starts at 0, so the first init makes it 1 and every consumer carries a cycle of at
    // least 1.
    WindowManagerImpl()
        : m_destroyListener(createMemberListener(this, &WindowManagerImpl::windowDestroyed)),
          m_timerListener(createMemberListener(this, &WindowManagerImpl::reopenTimeout)),
          m_objsInLookup(0), m_cycle(0), m_stopped(false) {}

    void consumeObject(IBase* object, unsigned int index) override;
    // An answer of the given reopen cycle; those of earlier cycles are late.
    void consumeAnswer(IBase* object, unsigned int cycle, unsigned int index);
    void init(IWindowHost* host, IMessage* session) override;
    bool openWindow(IWindowProducer* producer, void* argument) override;
    void openWindow(IBase* object, string const& type) override;
    bool openedWindow(IWindowProducer* producer, void* argument) override;
    void saveOpenWindows(IMessage* session) override;
    void closeAllWindows() override;
    void stop() override;
    unsigned int trackedCount() override { return m_tracked.size(); }

private:
    void addWindow(IBase* object, IWindow* window, string const& type, string const& subtype,
                   IWindowProducer* producer, void* argument, IMessage* record);
    Rect cascade(Rect const& bounds, string const& type, Rect const& workArea);
    int findTracked(IWindowProducer* producer, void* argument);
    int findWindow(IWindow* window);
    void saveEntry(TrackedWindow const& entry, IMessage* record, unsigned int flags);
    void savePlacement(TrackedWindow const& entry);
    unsigned int kindRecord(string const& key);
    void setKindRecord(string const& key, unsigned int id);
    void windowDestroyed(IBase* event);
    void reopenTimeout(IBase* event);
    void openPendingWindows();

    // Kept in opening order; an index from findTracked or findWindow is valid only until the next
    // erase or swap.
    vector<TrackedWindow> m_tracked;
    Reference<MemberListener<WindowManagerImpl>> m_destroyListener;
    Reference<MemberListener<WindowManagerImpl>> m_timerListener;
    // Sorted by key through setKindRecord.
    vector<KindEntry> m_kinds;
    // Null before init and after stop; most entry points return early while it is null.
    Reference<IWindowHost> m_host;
    // Lookup answers still awaited in the current reopen cycle; at 0 no cycle is waiting and
    // further answers are dropped as late.
    unsigned int m_objsInLookup;
    // Counts the reopen cycles; each init starts the next.
    unsigned int m_cycle;
    vector<PendingSlot> m_pending;
    bool m_stopped;
};

// The first entry with the same producer and argument pointers, or -1; a null argument matches
// only windows opened without one.
int WindowManagerImpl::findTracked(IWindowProducer* producer, void* argument) {
    for (unsigned int i = 0; i < m_tracked.size(); ++i) {
        if (m_tracked[i].producer.get() == producer && m_tracked[i].argument == argument)
            return static_cast<int>(i);
    }
    return -1;
}

int WindowManagerImpl::findWindow(IWindow* window) {
    for (unsigned int i = 0; i < m_tracked.size(); ++i) {
        if (m_tracked[i].window == window)
            return static_cast<int>(i);
    }
    return -1;
}

unsigned int WindowManagerImpl::kindRecord(string const& key) {
    for (KindEntry const& kind : m_kinds) {
        if (kind.key == key)
            return kind.id;
    }
    return NoRecord;
}

// Keeps the table ordered by key, so "wm-id" lists the ids in key order.
void WindowManagerImpl::setKindRecord(string const& key, unsigned int id) {
    // Finds the first key not below the given one: with keys "a" and "c", key "b" stops at 1 and
    // is inserted there, while "c" stops at 1 and only has its id replaced.
    unsigned int i = 0;
    while (i < m_kinds.size() && m_kinds[i].key.compare(key) < 0)
        ++i;
    if (i < m_kinds.size() && m_kinds[i].key == key) {
        m_kinds[i].id = id;
        return;
    }
    KindEntry entry;
    entry.key = key;
    entry.id = id;
    m_kinds.insert(m_kinds.begin() + i, entry);
}

// Collects the top-left corners of tracked windows of the same type and steps by the caption
// height, at most as many steps as windows are tracked.
Rect WindowManagerImpl::cascade(Rect const& bounds, string const& type, Rect const& workArea) {
    vector<Point> corners;
    for (TrackedWindow const& entry : m_tracked) {
        if (entry.type == type) {
            Rect r = windowSystem()->getBounds(entry.window);
            corners.push_back(Point(r.left, r.top));
        }
    }
    return cascadeBounds(bounds, corners, workArea, windowSystem()->captionHeight(),
                         m_tracked.size());
}

void WindowManagerImpl::addWindow(IBase* object, IWindow* window, string const& type,
                                  string const& subtype, IWindowProducer* producer, void* argument,
                                  IMessage* record) {
    IToolWindowSystem* system = windowSystem();
    // The destroy listener makes windowDestroyed run, and save the placement, when this window
    // goes.
    system->attach(m_host->getWorkspace(), window, m_destroyListener);

    // A record handed in by the reopen cycle wins; otherwise the kind's last placement record is
    // read, when the window has a kind and the kind has a record.
    IMessage* saved = record;
    if (!saved && hasKind(type, subtype)) {
        unsigned int id = kindRecord(type + subtype);
        if (id != NoRecord)
            saved = getSettings(id, nullptr, PlacementRecordFlags);
    }
    Rect bounds;
    bool maximized = false;
    if (saved) {
        // Bounds are stored unscaled by saveEntry, so they are scaled to the present DPI here.
        if (unpackBounds(saved->get("bounds"), bounds))
            bounds = dpiScale(bounds);
        string const* maxz = saved->get("maxz");
        // maxz is one byte, written 1 or 0 by saveEntry; any nonzero first byte means maximized.
        maximized = maxz && !maxz->empty() && (*maxz)[0] != 0;
    }
    Rect area = m_host->getWorkArea();
    // With no usable bounds the window is centred at its preferred size; one larger than the area
    // is pinned at 0: area width 1000 and window width 1200 give left -100, so 0.
    if (bounds.width() == 0 && bounds.height() == 0) {
        Point size = system->computeSize(window, -1, -1);
        int left = (area.width() - size.x) / 2;
        int top = (area.height() - size.y) / 2;
        bounds = Rect(Point(left < 0 ? 0 : left, top < 0 ? 0 : top), size);
    }
    // Fits the bounds into the work area, with the size asked for 0 by 0 as the least the window
    // may shrink to, and only then cascades them.
    fitWindowInTheRect(bounds, system->computeSize(window, 0, 0), area);
    bounds = cascade(bounds, type, area);

    TrackedWindow entry;
    entry.producer = producer;
    entry.object = object;
    entry.window = window;
    entry.persistent = system->persistentOf(window);
    entry.type = type;
    entry.subtype = subtype;
    entry.argument = argument;
    m_tracked.push_back(entry);
    // The local reference keeps the persistent object alive through restore even if the tracked
    // entry is removed meanwhile.
    Reference<IPersistent> persistent = entry.persistent;

    system->setBounds(window, bounds);
    system->maximize(window, maximized);
    // A window its producer makes anew takes up the state the last one of
    // its kind left too (its columns, its tab); a ready window made
    // elsewhere keeps what its maker gave it.
    IMessage* state = record ? record : (producer ? saved : nullptr);
    if (state && persistent)
        persistent->restore(state);
    system->show(window);
    m_host->activate(window);
}

// An already tracked producer and argument opens nothing new: the window is refitted when not
// maximized, focused and activated, and true is returned.
bool WindowManagerImpl::openWindow(IWindowProducer* producer, void* argument) {
    if (!m_host || !producer)
        return false;
    IToolWindowSystem* system = windowSystem();
    int found = findTracked(producer, argument);
    if (found >= 0) {
        IWindow* window = m_tracked[found].window;
        if (!system->isMaximized(window)) {
            Rect bounds = system->getBounds(window);
            Rect fitted = bounds;
            fitWindowInTheRect(fitted, system->computeSize(window, 0, 0), m_host->getWorkArea());
            if (fitted != bounds)
                system->setBounds(window, fitted);
        }
        system->focus(window);
        m_host->activate(window);
        return true;
    }
    // Keeps the producer alive while it produces.
    Reference<IWindowProducer> hold(producer);
    Reference<IBase> object(argument ? producer->produce(argument) : producer->produce());
    // An object without the window interface returns false and is not tracked; the local reference
    // then releases it.
    IWindow* window = object ? static_cast<IWindow*>(object->cast(1)) : nullptr;
    if (!window)
        return false;
    // The producer's type and subtype choose the kind, so this window reads and later writes that
    // kind's placement.
    addWindow(object, window, producer->getType(), producer->getSubtype(), producer, argument,
              nullptr);
    return true;
}

void WindowManagerImpl::openWindow(IBase* object, string const& type) {
    Reference<IBase> hold(object);
    IWindow* window = object ? static_cast<IWindow*>(object->cast(1)) : nullptr;
    if (!window)
        toolkitAssert(MANAGER_SOURCE, __LINE__);
    if (!m_host)
        return;
    // Without a producer the window is never found by findTracked and its open-window record gets
    // no "tid".
    addWindow(object, window, type, string(), nullptr, nullptr, nullptr);
}

// The same search as opening, with a line per entry compared, so that a log
// shows why a window was or was not found open.
bool WindowManagerImpl::openedWindow(IWindowProducer* producer, void* argument) {
    // Walks every entry in order and stops at the first match, so the log shows each comparison up
    // to that one.
    for (TrackedWindow const& entry : m_tracked) {
        logStream << "ck: " << static_cast<void const*>(entry.argument) << "  "
                  << static_cast<void const*>(argument) << endl;
        if (entry.producer.get() == producer && entry.argument == argument)
            return true;
    }
    return false;
}

void WindowManagerImpl::saveEntry(TrackedWindow const& entry, IMessage* record,
                                  unsigned int flags) {
    // Kindless entries write nothing into the record.
    if (!hasKind(entry.type, entry.subtype))
        return;
    IToolWindowSystem* system = windowSystem();
    // The restore bounds are saved, so a maximized window keeps its normal rectangle for the next
    // opening, unscaled so a later DPI can scale it again.
    record->set("bounds", packBounds(dpiUnscale(system->getRestoreBounds(entry.window))));
    record->set("maxz", string(1u, static_cast<char>(system->isMaximized(entry.window) ? 1 : 0)));
    // Empty type or subtype is erased rather than written, so a reused record keeps no earlier
    // value.
    if (entry.type.empty())
        record->erase("type");
    else
        record->set("type", entry.type);
    if (entry.subtype.empty())
        record->erase("subtype");
    else
        record->set("subtype", entry.subtype);
    if (entry.persistent)
        entry.persistent->store(record, flags);
}

void WindowManagerImpl::savePlacement(TrackedWindow const& entry) {
    if (!hasKind(entry.type, entry.subtype))
        return;
    // Producers with a type of their own save under the service placement flags; all other windows
    // under the plain ones.
    unsigned int flags = PlacementRecordFlags;
    if (entry.producer && !entry.producer->getType().empty())
        flags = ServicePlacementRecordFlags;
    string key = entry.type + entry.subtype;
    unsigned int id = kindRecord(key);
    IMessage* record = nullptr;
    if (id != NoRecord)
        record = getSettings(id, nullptr, flags);
    // With no kind record yet, or when the old one cannot be had, a fresh record is made and its
    // id filled in before setKindRecord stores it.
    if (!record)
        record = getSettings(NoRecord, &id, flags);
    saveEntry(entry, record, flags);
    setKindRecord(key, id);
}

void WindowManagerImpl::windowDestroyed(IBase* event) {
    if (!m_host)
        return;
    int index = findWindow(windowSystem()->destroyedWindow(event));
    if (index < 0)
        return;
    // Copied out and erased before saving, so the entry is gone from the list while its placement
    // is written.
    TrackedWindow entry = m_tracked[index];
    m_tracked.erase(m_tracked.begin() + index);
    savePlacement(entry);
}

void WindowManagerImpl::saveOpenWindows(IMessage* session) {
    if (!m_host || !session)
        return;
    // Records of the previous save go first, with the sub-records their
    // windows wrote, so the file does not grow.
    for (unsigned int id : readWords(session, "open"))
        removeSettingsTree(id);
    vector<IWindow*> order;
    windowSystem()->stackingOrder(m_host->getWorkspace(), order);
    vector<unsigned int> open;
    // Walks the workspace's stacking order; windows not tracked or without a kind are skipped, so
    // the "open" ids follow that order.
    for (IWindow* window : order) {
        int index = findWindow(window);
        if (index < 0)
            continue;
        TrackedWindow const& entry = m_tracked[index];
        if (!hasKind(entry.type, entry.subtype))
            continue;
        unsigned int id = NoRecord;
        IMessage* record = getSettings(NoRecord, &id, OpenWindowRecordFlags);
        open.push_back(id);
        saveEntry(entry, record, OpenWindowRecordFlags);
        if (entry.producer)
            record->set("tid", packData(entry.producer->getTypeId()));
    }
    session->set("open", packArray32(open));
    vector<unsigned int> ids;
    for (KindEntry const& kind : m_kinds)
        ids.push_back(kind.id);
    // The kind ids in key order, as setKindRecord keeps them, read back by init to rebuild the
    // table.
    session->set("wm-id", packArray32(ids));
}

// Each window's kind keeps what it showed, as when it is closed alone, so
// that the next window of the kind opens with the user's choices (its
// columns, its tab). The entries leave first: their destruction writes
// nothing more.
void WindowManagerImpl::closeAllWindows() {
    vector<TrackedWindow> windows;
    windows.swap(m_tracked);
    // Placements are saved only while a host is set; the windows are destroyed either way.
    if (m_host)
        for (TrackedWindow const& entry : windows)
            savePlacement(entry);
    for (TrackedWindow const& entry : windows)
        windowSystem()->destroy(entry.window);
}

// Repeated calls do nothing; the tracked entries are dropped without saving or destroying their
// windows, and clearing m_host makes later calls return early.
void WindowManagerImpl::stop() {
    if (m_stopped)
        return;
    m_stopped = true;
    vector<TrackedWindow> windows;
    windows.swap(m_tracked);
    m_host = nullptr;
}

void WindowManagerImpl::init(IWindowHost* host, IMessage* session) {
    // Keeps the manager alive for the whole call, as lookups may answer inside it.
    Reference<WindowManagerImpl> self(this);
    m_stopped = false;
    // A new cycle: answers still tagged with an older one are dropped in consumeAnswer.
    ++m_cycle;
    removeTimer(m_timerListener, this);
    addTimer(ReopenWaitMs, m_timerListener, this, false);
    m_host = host;

    // Rebuilds the kind table from the session's "wm-id" list; ids whose record is gone or has no
    // kind are skipped.
    for (unsigned int id : readWords(session, "wm-id")) {
        IMessage* record = getSettings(id, nullptr, PlacementRecordFlags);
        if (!record)
            continue;
        string type = textOf(record, "type"), subtype = textOf(record, "subtype");
        if (hasKind(type, subtype))
            setKindRecord(type + subtype, id);
    }

    vector<unsigned int> open = readWords(session, "open");
    // The records it names are consumed here; a later save must not remove
    // their ids again once the settings manager may have reused them.
    if (session)
        session->erase("open");
    m_pending.clear();
    // The count is set before any lookup so that answers arriving inside this loop count down
    // correctly; the last of them opens the windows at once.
    m_pending.resize(open.size());
    m_objsInLookup = open.size();
    for (unsigned int i = 0; i < open.size(); ++i) {
        // An id named twice reopens once: the first naming removes the record.
        Reference<IMessage> record(getSettings(open[i], nullptr, PlacementRecordFlags));
        // A record that cannot be had counts as an answer with nothing.
        if (!record) {
            consumeObject(nullptr, i);
            continue;
        }
        // The bound checks guard against m_pending having been emptied by openPendingWindows
        // during an answer.
        if (i < m_pending.size())
            m_pending[i].record = record;
        string type = textOf(record, "type"), subtype = textOf(record, "subtype");
        if (!hasKind(type, subtype)) {
            // Nothing reopens from it: it goes now, with its sub-records.
            removeSettingsTree(open[i]);
            if (i < m_pending.size())
                m_pending[i].record = nullptr;
            consumeObject(nullptr, i);
            continue;
        }
        string const* tidValue = record->get("tid");
        unsigned int tid = NoRecord;
        // tid is read only when it is exactly 4 bytes; otherwise NoRecord is passed on.
        if (tidValue && tidValue->size() == 4)
            unpackData(tidValue, tid);
        // The record leaves the settings before the lookup, while the local reference keeps the
        // message for the slot; its sub-records go later in dropSubRecords.
        getSettingsManager()->removeSettings(open[i]);
        Reference<ReopenConsumer> consumer(new ReopenConsumer(this, m_cycle, i));
        // The consumer carries this cycle and the slot's index; the answer may come at once or
        // later.
        lookupObject(type, subtype, tid, consumer);
    }
    // With no records no answer will come, so the host is told now.
    if (open.empty() && m_host)
        m_host->lookupsDone();
    logStream << "WindowManager::init end" << endl;
}

void ReopenConsumer::consume(IBase* object) {
    if (!m_manager)
        return;
    // Keeps this consumer alive while the manager runs, and clears m_manager before the call so a
    // reentrant consume returns at once.
    Reference<ReopenConsumer> self(this);
    Reference<WindowManagerImpl> manager(m_manager);
    m_manager = nullptr;
    manager->consumeAnswer(object, m_cycle, m_index);
}

void WindowManagerImpl::consumeAnswer(IBase* object, unsigned int cycle, unsigned int index) {
    if (cycle != m_cycle) {
        // A stale object is held only to be released on return.
        Reference<IBase> hold(object);
        logStream << "object arrived too late" << endl;
        return;
    }
    consumeObject(object, index);
}

void WindowManagerImpl::consumeObject(IBase* object, unsigned int index) {
    Reference<IBase> hold(object);
    logStream << "consumeObject objsInLookup=" << m_objsInLookup << endl;
    // Zero means the cycle has already ended, by timeout or by its last answer, so the object is
    // dropped.
    if (m_objsInLookup == 0) {
        logStream << "object arrived too late" << endl;
        return;
    }
    if (!object)
        logStream << "ERROR: no object" << endl;
    if (index < m_pending.size() && object) {
        // Only producers can reopen a window; anything else counts as none.
        m_pending[index].producer = producerOfAnswer(object);
        if (!m_pending[index].producer)
            logStream << "not a window producer: record skipped" << endl;
    }
    // The last awaited answer opens the windows without waiting for the timer.
    if (--m_objsInLookup == 0)
        openPendingWindows();
}

void WindowManagerImpl::reopenTimeout(IBase*) {
    // On timeout whatever has arrived opens; slots still unanswered have no producer and are
    // skipped.
    if (m_objsInLookup > 0)
        openPendingWindows();
}

void WindowManagerImpl::openPendingWindows() {
    Reference<WindowManagerImpl> self(this);
    logStream << "openPendingWindows" << endl;
    // Zeroing the count and removing the timer make late answers and the timer do nothing more in
    // this cycle.
    m_objsInLookup = 0;
    removeTimer(m_timerListener, this);
    vector<PendingSlot> pending;
    pending.swap(m_pending);
    // After stop nothing opens; only the records' sub-records are dropped.
    if (!m_host) {
        dropSubRecords(pending);
        return;
    }
    Reference<IWindowHost> host(m_host);
    host->lookupsDone();
    IToolWindowSystem* system = windowSystem();
    IWindow* workspace = host->getWorkspace();
    // The workspace is hidden while the windows are added and shown again after the last.
    system->setVisible(workspace, false);
    // Runs i from size - 1 down to 0; the post-decrement in the test also ends at once when there
    // are no slots.
    for (unsigned int i = pending.size(); i-- > 0;) {
        IWindowProducer* producer = pending[i].producer;
        // Skips slots with no producer, every slot once the host is gone, and producers that
        // already have a window opened without an argument, such as a second naming.
        if (!producer || !m_host || findTracked(producer, nullptr) >= 0)
            continue;
        Reference<IBase> object(producer->produce());
        IWindow* window = object ? static_cast<IWindow*>(object->cast(1)) : nullptr;
        if (window)
            addWindow(object, window, producer->getType(), producer->getSubtype(), producer,
                      nullptr, pending[i].record);
    }
    system->setVisible(workspace, true);
    // The windows have read their own state; their next save writes anew.
    dropSubRecords(pending);
    logStream << "openPendingWindows done" << endl;
}

} // namespace

// Moves the bounds by step while their top-left corner matches a corner in the list, at most
// maxSteps times, so the loop ends even when every place is taken: with step 20 and (100, 100)
// taken, they move to (120, 120).
Rect cascadeBounds(Rect bounds, vector<Point> const& corners, Rect const& workArea, int step,
                   unsigned int maxSteps) {
    for (unsigned int round = 0; round < maxSteps; ++round) {
        bool occupied = false;
        for (Point const& corner : corners) {
            if (corner.x == bounds.left && corner.y == bounds.top) {
                occupied = true;
                break;
            }
        }
        if (!occupied)
            break;
        bounds =
            Rect(bounds.left + step, bounds.top + step, bounds.right + step, bounds.bottom + step);
        if (bounds.right > workArea.right)
            bounds = Rect(0, bounds.top, bounds.width(), bounds.bottom);
        if (bounds.bottom > workArea.bottom)
            bounds = Rect(bounds.left, 0, bounds.right, bounds.height());
    }
    return bounds;
}

void setProducerOfAnswer(ProducerOfAnswer find) {
    g_producerOfAnswer = find;
}

IWindowProducer* producerOfAnswer(IBase* answer) {
    if (!answer)
        return nullptr;
    // A direct cast is tried first, then the registered finder; a null answer has no producer.
    if (void* producer = answer->cast(WINDOW_PRODUCER_ID))
        return static_cast<IWindowProducer*>(producer);
    return g_producerOfAnswer ? g_producerOfAnswer(answer) : nullptr;
}

void setToolWindowSystem(IToolWindowSystem* system) {
    g_system = system;
}

WindowManager* getWindowManager() {
    static WindowManager* manager = nullptr;
    if (!manager) {
        // Made on the first call and given a reference that is never released, so it stays for the
        // rest of the run.
        manager = new WindowManagerImpl;
        manager->addRef();
    }
    return manager;
}

void initWindowManager(IWindowHost* host, IMessage* session) {
    getWindowManager()->init(host, session);
}

bool openWindow(IWindowProducer* producer, void* argument) {
    return getWindowManager()->openWindow(producer, argument);
}

void openWindow(IBase* object, string const& type) {
    getWindowManager()->openWindow(object, type);
}

bool openedWindow(IWindowProducer* producer, void* argument) {
    return getWindowManager()->openedWindow(producer, argument);
}

void saveOpenWindows(IMessage* session) {
    getWindowManager()->saveOpenWindows(session);
}

void closeAllWindows() {
    getWindowManager()->closeAllWindows();
}

void stopWindowManager() {
    getWindowManager()->stop();
}
