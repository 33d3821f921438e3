// The address book's hash index (see entry_index.h).
#include "link/entry_index.h"

namespace {

unsigned int const FNV_START = 0x811c9dc5u;
unsigned int const FNV_PRIME = 0x01000193u;

// One FNV-1a step per byte: xor the byte in, then multiply by the prime, wrapping modulo 2^32.
unsigned int fnv(unsigned int hash, unsigned char const* bytes, unsigned int n) {
    for (unsigned int i = 0; i < n; ++i)
        hash = (hash ^ bytes[i]) * FNV_PRIME;
    return hash;
}

} // namespace

unsigned int entryKeyHash(char const* address, unsigned int addressLength, char const* login,
                          unsigned int loginLength) {
    // The address length goes first as four little-endian bytes, so that address "ab" with login
    // "c" and address "a" with login "bc" hash apart.
    unsigned char length[4];
    for (unsigned int i = 0; i < 4; ++i)
        length[i] = static_cast<unsigned char>(addressLength >> (8 * i));
    unsigned int hash = fnv(FNV_START, length, sizeof length);
    hash = fnv(hash, reinterpret_cast<unsigned char const*>(address), addressLength);
    return fnv(hash, reinterpret_cast<unsigned char const*>(login), loginLength);
}

void EntryIndex::insert(unsigned int hash, unsigned int id) {
    // Removed slots count as taken, since they lengthen probes too. An empty table rebuilds on its
    // first insert, so place always finds slots.
    if (2 * (m_used + 1) > m_slots.size())
        rebuild();
    place(hash, id);
}

void EntryIndex::erase(unsigned int hash, unsigned int id) {
    if (m_slots.empty())
        return;
    unsigned int mask = m_slots.size() - 1;
    // Removed slots are walked past: this id may lie further along the chain.
    for (unsigned int at = hash & mask;; at = (at + 1) & mask) {
        Slot& slot = m_slots[at];
        if (slot.id == EMPTY)
            return;
        if (slot.id == id && slot.hash == hash) {
            // REMOVED, not EMPTY, so probes for other ids still go on; m_used keeps counting the
            // slot.
            slot.id = REMOVED;
            --m_live;
            return;
        }
    }
}

void EntryIndex::clear() {
    m_slots.clear();
    m_live = 0;
    m_used = 0;
}

void EntryIndex::place(unsigned int hash, unsigned int id) {
    unsigned int mask = m_slots.size() - 1;
    unsigned int at = hash & mask;
    while (m_slots[at].id != EMPTY)
        at = (at + 1) & mask;
    m_slots[at].hash = hash;
    m_slots[at].id = id;
    ++m_live;
    ++m_used;
}

void EntryIndex::rebuild() {
    unsigned int size = SMALLEST;
    // A power of two, so the mask works: five live ids want 24, giving 32.
    while (size < 4 * (m_live + 1) && size < MOST_SLOTS)
        size *= 2;
    vector<Slot> held;
    held.swap(m_slots);
    m_slots.resize(size, Slot{0, EMPTY});
    m_live = 0;
    m_used = 0;
    for (Slot const& slot : held)
        if (slot.id != EMPTY && slot.id != REMOVED)
            place(slot.hash, slot.id);
}
