// What the combo box and its drop-down list make of their enumeration, apart
// from any window: the shown name of a value, the display order (the
// enumeration's, or by name), stepping through the values with the movement
// keys, type-ahead on the first character, and finding a value by its name.
#pragma once

#include "base/string.h"
#include "base/vector.h"

class IEnum;

// The value that stands for none.
unsigned int const ComboNone = 0xFFFFFFFFu;

// The enumeration's name; "unknown" for a value without a name or with an
// empty one.
string comboName(IEnum* choices, unsigned int value);

// The values in the enumeration's order, or with sorted ordered by their
// names in the order of the text convertor (the natural order of texts).
void comboDisplayOrder(IEnum* choices, bool sorted, vector<unsigned int>& values);

// Moves from the current value by delta positions of the order, stopping at
// the first and the last. No current value (ComboNone) gives the first
// value; no values, or a current value not among them, gives ComboNone.
unsigned int comboStep(vector<unsigned int> const& order, unsigned int current, long long delta);

// The next value after the current one, in the enumeration's order and
// wrapping round, whose name begins with c (the byte compared exactly); the
// current value itself is not a candidate. Without a current value among the
// values every value is a candidate from the first. ComboNone when none is.
unsigned int comboTypeAhead(IEnum* choices, unsigned int current, char c);

// The first value, in the enumeration's order, whose name equals the text.
bool comboFindByName(IEnum* choices, string const& text, unsigned int& value);
