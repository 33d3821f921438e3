// What the composite record values hold on the heap.
#include "data/held_bytes.h"

unsigned long long heldBytes(AddressValue const& value) {
    return heldBytes(value.extra);
}

// Each composite holds on the heap only what its parts hold, so their own overloads are summed;
// the composite's inline bytes are not counted here.
unsigned long long heldBytes(RawPair const& value) {
    return heldBytes(value.value) + heldBytes(value.mask);
}

unsigned long long heldBytes(NumberRangeList const& value) {
    return heldBytes(value.starts) + heldBytes(value.ends);
}

unsigned long long heldBytes(RawListPair const& value) {
    return heldBytes(value.values) + heldBytes(value.masks);
}
