// Convertors that wrap others: a presence flag in front of a value, an absent
// value shown blank, two members of a record shown as one text, and the
// display wrappers (a negation mark, a fixed text before or after, the
// elements of an array field on one line). The negation and prefix wrappers
// only show values; the postfix and array ones also read their own text
// back. Each holds one reference on what it wraps.
#pragma once

#include "base/member.h"
#include "values/convertor.h"

class IAccessor;

// A presence byte at the start of the value and the inner value at the
// member's offset from it. emptyIsAbsent: an empty text clears the presence.
IConvertor* optionalConvertor(member const& inner, IConvertor* convertor, bool emptyIsAbsent);
// The inner value; absent values show as the empty text, which reads as the
// inner default.
IConvertor* noneBlankConvertor(IConvertor* inner);
// A record holding two values at the members' offsets, shown with the
// separator before a non-empty second text (also after an empty first one).
// It reads text when either part does, into the parts that do.
IConvertor* doubleFieldConvertor(member const& first, IConvertor* firstConvertor,
                                 member const& second, IConvertor* secondConvertor,
                                 string const& separator);

// The display-only wrappers accept no text.

// A TristateEntry-shaped value: "!" before the inner text when negated.
IConvertor* tristateConvertor(IConvertor* inner);

// The prefix before the inner text of the value at offset 0; text with or
// without the prefix reads back through the inner convertor.
IConvertor* prefixConvertor(IConvertor* inner, string prefix);
// The same for the value at the member's offset; hideWhenEmpty shows
// nothing at all for an absent inner value.
IConvertor* prefixConvertor(member inner, IConvertor* convertor, string prefix, bool hideWhenEmpty);
// The inner text followed by the postfix (a unit); text with or without the
// postfix reads back through the inner convertor.
IConvertor* postfixConvertor(IConvertor* inner, string const& postfix);
// The elements of an array field joined by ", "; skipEmpty leaves out
// elements that have no value. Text reads back split at commas, each piece
// trimmed and read by the element convertor.
IConvertor* arrayConvertor(IAccessor* accessor, IConvertor* element, bool skipEmpty);
