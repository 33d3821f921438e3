// The predicate interface: the small boolean tests that descriptors attach to
// services, containers, conditions and enumeration holders ("pred" keys),
// and that code-built windows make with pslot and pobject. A predicate is
// built once and tested many times, with the address of a value (a field, an
// object id, an object) or with null where only facts about the connected
// device count.
//
// A predicate is not reference-counted: its owner deletes it, and whoever
// keeps a plain pointer to one (a filtered map, say) relies on it outliving
// them. Composite predicates own their parts.
#pragma once

// What a predicate reads at the address it is tested with. Descriptors are
// outside input, so a tree whose parts would read one address as two
// different things (an "or" over a text and a number test) is refused when
// it is built rather than read wrongly when it is tested.
enum PredicateValue : unsigned char {
    PRED_ANY = 0,  // reads nothing (device facts), or a code-built test
    PRED_BYTE,     // one byte, 0 or 1
    PRED_U32,      // an unsigned int
    PRED_U32_LIST, // a vector<unsigned int>
    PRED_STRING,   // a string
    PRED_OBJECT,   // an IObject
};

class Predicate {
public:
    explicit Predicate(PredicateValue reads = PRED_ANY) : m_reads(reads) {}
    virtual ~Predicate() {}
    // True when the value passes. Kinds that read the value are false for
    // null and never look at it.
    virtual bool test(void const* value) = 0;
    // An extension point with one pointer argument; no kind uses it.
    virtual void hook(void*) {}

    PredicateValue reads() const { return m_reads; }

    Predicate(Predicate const&) = delete;
    Predicate& operator=(Predicate const&) = delete;

private:
    PredicateValue m_reads;
};
