// The side table of placement hints: a small tree keyed by address, behind a
// spin lock because objects may be freed on any thread. The object's
// deallocation asks it to forget the object; with no hint anywhere (every
// plain map's objects) that costs one atomic load.
#include "data/placement_hint.h"

#include "base/block_pool.h"
#include "base/tree.h"

#include <atomic>

namespace {

struct HintTable {
    map<void const*, unsigned int, keyLess<void const*>, PooledNodes> hints;
    std::atomic<unsigned int> count{0};
    std::atomic_flag busy = ATOMIC_FLAG_INIT;
};

// Made on first use and never destroyed: objects may be freed late at exit.
HintTable& table() {
    static HintTable* made = new HintTable;
    return *made;
}

class Locked {
public:
    explicit Locked(HintTable& table) : m_table(table) {
        while (m_table.busy.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~Locked() { m_table.busy.clear(std::memory_order_release); }

private:
    HintTable& m_table;
};

void eraseLocked(HintTable& t, void const* object) {
    t.hints.erase(object);
    t.count.store(t.hints.size(), std::memory_order_relaxed);
}

} // namespace

void setPlacementHint(IObject const* object, unsigned int nextId) {
    HintTable& t = table();
    Locked lock(t);
    if (nextId == 0) {
        eraseLocked(t, object);
        return;
    }
    t.hints[object] = nextId;
    t.count.store(t.hints.size(), std::memory_order_relaxed);
}

unsigned int placementHint(IObject const* object) {
    HintTable& t = table();
    if (t.count.load(std::memory_order_relaxed) == 0)
        return 0;
    Locked lock(t);
    auto found = t.hints.find(object);
    return found == t.hints.end() ? 0 : found->second;
}

void dropPlacementHint(void const* object) {
    HintTable& t = table();
    if (t.count.load(std::memory_order_relaxed) == 0)
        return;
    Locked lock(t);
    eraseLocked(t, object);
}
