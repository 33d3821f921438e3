// The filter factories of the field kinds. Every factory takes the field's
// member first (where the field lies in a row's record) and holds one
// reference on each enumeration, convertor, accessor, binding or inner
// factory it is given.
#pragma once

#include "base/member.h"
#include "values/filter.h"

class IAccessor;
class IConvertor;

// Unsigned 32-bit numbers typed in the base (k and M suffixes in base 10) or
// by a name of the enumeration (may be null).
IFilterFactory* numberFilterFactory(member const& field, unsigned int base, IEnum* names);
// Signed 32-bit numbers.
IFilterFactory* integerFilterFactory(member const& field);
// Unsigned 64-bit numbers with K, M and G suffixes.
IFilterFactory* bigNumberFilterFactory(member const& field);
// NumberPair ranges of unsigned numbers.
IFilterFactory* rangeFilterFactory(member const& field);
// SignedNumberPair ranges.
IFilterFactory* signedRangeFilterFactory(member const& field);
// Signed 32-bit fixed-point values of the scale.
IFilterFactory* fixedPointFilterFactory(member const& field, unsigned int scale);
// Unsigned 32-bit counts of 1/scale seconds, typed as intervals.
IFilterFactory* timeIntervalFilterFactory(member const& field, unsigned int scale);
// Device time stamps in seconds, compared by their age.
IFilterFactory* ageFilterFactory(member const& field);
// `string` fields, case-insensitive.
IFilterFactory* stringFilterFactory(member const& field, IEnum* choices);
// Any field, by its text from the convertor.
IFilterFactory* convertedStringFilterFactory(member const& field, IConvertor* convertor,
                                             IEnum* choices);
// Unsigned 32-bit values, by their names.
IFilterFactory* enumFilterFactory(member const& field, IEnum* names);
// Unsigned 32-bit bit sets, by the name of one bit.
IFilterFactory* setFilterFactory(member const& field, IEnum* names);
// One-byte booleans; inverted flips the typed answer.
IFilterFactory* boolFilterFactory(member const& field, bool inverted);
// Unsigned 32-bit fields equal to the value or not.
IFilterFactory* flagFilterFactory(member const& field, unsigned int value);
// IPv4 addresses inside a typed range or network.
IFilterFactory* ipAddressFilterFactory(member const& field);
// IPv6 addresses inside a typed network.
IFilterFactory* ipv6AddressFilterFactory(member const& field);
// IPv4Network fields; with a binding the filters carry a device query.
IFilterFactory* networkFilterFactory(member const& field, IMessageBinding* binding);
// Network6 fields; with a binding the filters carry a device query.
IFilterFactory* ipv6NetworkFilterFactory(member const& field, IMessageBinding* binding);
// IPv4Range fields inside a typed range or network.
IFilterFactory* ipRangeFilterFactory(member const& field);
// MAC byte vectors starting with the typed bytes.
IFilterFactory* macAddressFilterFactory(member const& field);
// A presence byte at the member, then the inner factory's field.
IFilterFactory* optionalFilterFactory(member const& field, IFilterFactory* inner);
// A record of two fields filtered by the inner factory.
IFilterFactory* doubleFieldFilterFactory(member const& field, IFilterFactory* inner);
// Array fields walked by the accessor; the inner factory filters one element
// (its member lies inside the scratch element).
IFilterFactory* arrayFilterFactory(member const& field, IAccessor* accessor, IFilterFactory* inner);

// Number grammars of the filter row.
bool parseFilterNumber(string const& text, unsigned int base, IEnum* names, unsigned int& value);
bool parseFilterInteger(string const& text, int& value);
bool parseFilterBigNumber(string const& text, unsigned long long& value);
bool parseFilterFixedPoint(string const& text, unsigned int scale, int& value);
bool parseFilterInterval(string const& text, unsigned int scale, unsigned int& value);
