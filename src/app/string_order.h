// The byte-wise string comparisons the saved-device and session lists use
// for lookups and sorting.
#pragma once

#include "base/string.h"
#include "base/vector.h"

// Same length and same bytes (letter case counts).
bool sameString(string const& a, string const& b);
// a orders before b, byte by byte.
bool lessString(string const& a, string const& b);
// lessString in the shape of a string-keyed tree's ordering callback.
bool compareStrings(void* context, string const& a, string const& b);
// Destroys every element and frees the storage.
void clearStringVector(vector<string>& strings);
