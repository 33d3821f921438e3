// Convertors of text fields (the value is a `string`): free text with length
// limits, passwords that follow the Hide Passwords option, texts ordered as
// versions, texts ordered and grouped as addresses; and the read-only
// hyperlink field whose value is an entry of an enumeration.
#pragma once

#include "values/convertor.h"

class IEnum;

// maxLen 0xFFFFFFFF means no limit. perValue: one category per distinct
// value instead of one per first letter.
IConvertor* textConvertor(unsigned int minLen, unsigned int maxLen, bool perValue);
// Shows asterisks while Hide Passwords is on.
IConvertor* passwordConvertor(unsigned int minLen, unsigned int maxLen);
// Free text ordered as versions, one category per value.
IConvertor* categoryTextConvertor();
// Free text ordered and grouped as IPv4 and IPv6 addresses.
IConvertor* addressTextConvertor();
// An unsigned entry number (0xFFFFFFFF none) shown by its name. The
// enumeration is not held: it must outlive the convertor.
IConvertor* hyperlinkConvertor(IEnum* names);

// The natural order of texts: when both have their first digit at the same
// index, equal prefixes are followed by a numeric comparison ("ether2" before
// "ether10"); otherwise plain text order.
bool naturalLess(string const& a, string const& b);
