// The string comparisons (see string_order.h).
#include "app/string_order.h"

bool sameString(string const& a, string const& b) {
    return a == b;
}

bool lessString(string const& a, string const& b) {
    return a.compare(b) < 0;
}

// The context pointer is ignored; the tree gets exactly lessString's byte order.
bool compareStrings(void*, string const& a, string const& b) {
    return lessString(a, b);
}

void clearStringVector(vector<string>& strings) {
    // The temporary takes the old storage and releases it.
    vector<string>().swap(strings);
}
