// Predicates: boolean tests over an object's record that the descriptor layer
// builds (a slot predicate over one field, for example). Whoever keeps a
// plain pointer to one relies on it outliving them.
#pragma once

class Predicate {
public:
    virtual ~Predicate() {}
    // True when the record passes.
    virtual bool test(void* record) = 0;
};
