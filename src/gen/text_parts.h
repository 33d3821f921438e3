// Texts made of other slots' texts: a concat's parts, a group's first field,
// an optional's value. A descriptor names the parts, so it can close a ring
// (two groups whose concats name each other) or branch a chain until one
// name asks for billions of texts; the type checks at realization that every
// such text ends within a bound, and is refused otherwise.
#pragma once

class CType;

// How many texts one slot's text may be made of, itself and every part
// counted as often as it is asked for.
unsigned int const MAX_TEXT_PARTS = 64;

// False, with a log line naming the slot, when some slot's text of the type
// leads back to itself or is made of more than MAX_TEXT_PARTS texts.
bool textPartsEnd(CType& type);
