// Until the descriptor predicate kinds are in, every "pred" node gives a
// predicate that never holds (the factory's answer for a node it cannot read).
#include "gen/predicate.h"

namespace {

class NeverHolds : public Predicate {
public:
    bool test(void const*) override { return false; }
};

} // namespace

Predicate* createPredicate(JSNode*) {
    return new NeverHolds();
}
