// The record value types that the composite field kinds read and write:
// an address with its optional prefix, table, interface and extra text; a
// zoned address; a value with its mask; lists of ranges; lists of values
// with their masks. NumberPair (two u32 words) is shared with the convertors.
#pragma once

#include "base/address.h"
#include "base/string.h"
#include "base/vector.h"
#include "values/convertor.h"

// An address with the optional parts of the device's address records.
struct AddressValue {
    AddressValue() : prefix(-1), table(-1), iface(0xFFFFFFFFu) {}
    IP6Address address;
    short prefix;       // -1: none
    short table;        // -1: none
    unsigned int iface; // 0xFFFFFFFF: none
    string extra;       // empty: none
};

struct ZonedAddress {
    ZonedAddress() : zone(0) {}
    IP6Address address;
    unsigned int zone;
};

// A raw value with its mask (a MAC address and mask, for example).
struct RawPair {
    vector<unsigned char> value;
    vector<unsigned char> mask;
};

// Ranges as two lists of the same length.
struct NumberRangeList {
    vector<unsigned int> starts;
    vector<unsigned int> ends;
};

// Raw values with their masks, as two lists.
struct RawListPair {
    vector<vector<unsigned char>> values;
    vector<vector<unsigned char>> masks;
};
