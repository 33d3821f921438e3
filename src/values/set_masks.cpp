// The set view's save masks (see set_masks.h).
#include "values/set_masks.h"

#include "values/convertor.h"

void applySetMasks(NumberPair& value, unsigned int on, unsigned int off) {
    value.first = (value.first | on) & ~off;
    value.second = (value.second | off) & ~on;
}

unsigned int flagBit(unsigned int flag) {
    return flag < 32 ? 1u << flag : 0;
}
