// What the set view writes back into a set value (a NumberPair: the flags
// that are on, then the flags known to be off). Flag n is bit n, so only
// flags 0 to 31 have a bit.
#pragma once

struct NumberPair;

// Each flag of `on` goes on and each flag of `off` goes off; the bits of
// flags in neither keep their state in both words.
void applySetMasks(NumberPair& value, unsigned int on, unsigned int off);
// The bit of a flag; 0 for flags of 32 or more, which have no bit.
unsigned int flagBit(unsigned int flag);
