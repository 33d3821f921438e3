// Convertors of values named by an enumeration: a number shown by its name,
// a text that must be one of the names, a number with an optional name after
// it, a name or else a plain number, a bit set shown as its names, and
// booleans as two fixed words. Also the name look-up and two small
// enumeration combinators.
#pragma once

#include "values/convertor.h"

class IEnum;

// Unsigned 32-bit value shown by its name ("unknown" when it has none).
// byValue orders by number, else by name. Answers 200 with the names.
IConvertor* enumConvertor(IEnum* names, unsigned int def, bool byValue);
// A `string` value that must be one of the names.
IConvertor* selectionConvertor(IEnum* names);
// The inner convertor's value, shown as "<text> (<name>)" when named. It is
// an enumeration too (answers 200): its names are its display texts.
IConvertor* namedNumberConvertor(IEnum* names, IConvertor* inner);
// The fallback's value, shown and typed by name when the names list it.
IConvertor* enumOrValueConvertor(IEnum* names, IConvertor* fallback);
// The value is two unsigned 32-bit masks: the set bits, then the excluded
// bits. Shown as the names of the set bits.
IConvertor* setConvertor(IEnum* names);
// A one-byte boolean shown as "yes" or "no".
IConvertor* yesNoConvertor();
// A one-byte boolean shown as "!" or nothing.
IConvertor* negationConvertor();

// The set convertor's value.
struct SetMasks {
    unsigned int set;
    unsigned int excluded;
};

// The first value, in the enumeration's order, whose name equals the text
// exactly (case matters).
bool string2enum(string const& text, IEnum* names, unsigned int* value);

// The first's values, then the second's; names, entry texts and styles from
// the first when it names the value.
IEnum* joinEnums(IEnum* first, IEnum* second);
// The added value first, then the inner's.
IEnum* addEnumEntry(IEnum* inner, unsigned int value, char const* name);
