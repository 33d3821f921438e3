// Slot conditions: a named AND of tests over an object's slot values and
// device facts, with the "hide", "makero" and "hidedynamicly" flags and an
// "oron" chain of further conditions tried in order (OR). A container type
// owns its conditions; slots, colour rules, the highlight and the read-only
// state of a form name them. SlotList carries slots and conditions between
// builder calls.
#pragma once

#include "base/vector.h"

class CType;
class ConditionGroup;
class Predicate;
class Views;
class Slot;
struct JSNode;

class SlotCondition {
public:
    explicit SlotCondition(char const* name);
    // Frees the entries' names and deletes their predicates.
    ~SlotCondition();

    // Appends an entry on the named slot; pred is owned (null never holds).
    SlotCondition& on(char const* slotName, Predicate* pred);
    // An entry on the slot named second inside the owner slot named first.
    SlotCondition& on(char const* ownerName, char const* slotName, Predicate* pred);
    // An entry on a slot already bound.
    SlotCondition& on(Slot* slot, Predicate* pred);
    // A device-fact entry: pred is asked with no value.
    SlotCondition& on(Predicate* pred);
    SlotCondition& orOn(char const* name);

    // All entries hold for the record (see the entry rules in the source).
    bool holds(void* record) const;
    // Tests over the chain: this condition, then its or-conditions.
    bool anyHolds(void* record) const;
    bool hides(void* record) const;
    bool makesReadOnly(void* record) const;
    bool isDynamic() const;
    bool hasHide() const;
    bool hasMakeRo() const;

    // Gives a form's condition group the views it watches: for each live
    // condition of the chain, every entry whose slot has a view; each
    // further condition goes to the next alternative of the group.
    void wire(ConditionGroup* group, Views& views) const;

    // Binds entry slots and the or-condition by name; a name the type lacks
    // is logged and leaves that entry (or the chain) unbound. False when
    // something did not resolve.
    bool resolve(CType* type);

    char const* name() const { return m_name; }
    unsigned int index() const { return m_index; }
    void setIndex(unsigned int index) { m_index = index; }
    bool hide() const { return m_hide; }
    void setHide(bool on) { m_hide = on; }
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on) { m_readOnly = on; }
    bool hideDynamically() const { return m_hideDynamically; }
    void setHideDynamically(bool on) { m_hideDynamically = on; }
    SlotCondition* orCondition() const { return m_or; }

    // The entries, for forms that watch the fields a condition reads.
    struct Entry {
        char* slotName;
        Slot* slot;
        char* ownerName;
        Slot* owner;
        Predicate* pred;
    };
    vector<Entry> const& entries() const { return m_entries; }

    friend SlotCondition* conditionFromNode(JSNode* node);

    SlotCondition(SlotCondition const&) = delete;
    SlotCondition& operator=(SlotCondition const&) = delete;

private:
    bool entryHolds(Entry const& entry, void* record) const;
    static bool readsThroughOwner(Entry const& entry);
    // How far an or-chain is followed: a chain that loops back (a names b,
    // b names a) ends there.
    static unsigned int const MAX_CHAIN = 32;

    char* m_name;
    vector<Entry> m_entries;
    unsigned int m_index;
    bool m_hide;
    bool m_readOnly;
    bool m_hideDynamically;
    char* m_orName;
    SlotCondition* m_or;
};

// A new condition named by the text.
SlotCondition* scond(char const* name);

// Whether the record leaves the slot out: its own condition, or that of any
// slot around it (a group inside a hidden group is hidden too), hides it.
bool slotHidden(Slot* slot, void* record);
// Whether a condition of the slot or of a slot around it can hide it.
bool mayBeHidden(Slot* slot);

// A condition from a descriptor "cond" node.
SlotCondition* conditionFromNode(JSNode* node);

// Slots and conditions carried between builder calls.
struct SlotList {
    vector<Slot*> slots;
    vector<SlotCondition*> conditions;
    SlotList& add(SlotList const& other);
};

SlotList* slotList();
