// The address book's index of its entries by a hash of their address and
// login: an open-addressed table of (hash, id) slots, probed linearly and
// doubled before it is half full, so that opening or importing a long book
// finds and adds each entry in constant time, where a tree of 100,000
// nodes took a walk of cache misses each. Equal hashes may name different
// entries: the caller tells them apart by their fields. Ids are those of
// the book's table (never 0, nor 0xFFFFFFFF).
#pragma once

#include "base/vector.h"

class EntryIndex {
public:
    EntryIndex() : m_live(0), m_used(0) {}

    // The first id under the hash that matches says so; 0 when none does.
    template <class Matches> unsigned int find(unsigned int hash, Matches matches) const {
        if (m_slots.empty())
            return 0;
        unsigned int mask = m_slots.size() - 1;
        for (unsigned int at = hash & mask;; at = (at + 1) & mask) {
            Slot const& slot = m_slots[at];
            if (slot.id == EMPTY)
                return 0;
            if (slot.id != REMOVED && slot.hash == hash && matches(slot.id))
                return slot.id;
        }
    }
    void insert(unsigned int hash, unsigned int id);
    // Takes that id out from under the hash (nothing when it is not there).
    void erase(unsigned int hash, unsigned int id);
    void clear();
    unsigned int size() const { return m_live; }

private:
    static unsigned int const EMPTY = 0;
    static unsigned int const REMOVED = 0xFFFFFFFFu;
    static unsigned int const SMALLEST = 16;
    // More ids than a book file can hold records for (each takes 4 bytes
    // or more of a file below 4 GiB).
    static unsigned int const MOST_SLOTS = 0x40000000u;

    struct Slot {
        unsigned int hash;
        unsigned int id;
    };

    void place(unsigned int hash, unsigned int id);
    // A table of at least four slots a live id, without the removed ones.
    void rebuild();

    vector<Slot> m_slots;
    // Ids held, and slots taken (held or removed).
    unsigned int m_live;
    unsigned int m_used;
};

// The hash of an entry's address and login, as the index keeps it:
// 32-bit FNV-1a over the address's length, the address and the login.
unsigned int entryKeyHash(char const* address, unsigned int addressLength, char const* login,
                          unsigned int loginLength);
