// Choosing a row of the connect window's neighbour lists: what goes into the
// Address and Note fields. A neighbour heard on the local network becomes a
// web address (a switch managed through its web page), its MAC address, its
// dotted IPv4 address or the bracket form "[fe80::1%12]" with the
// interface; a Pelux neighbour becomes its MAC address. Portable, so the
// rules are tested natively; the window only writes the result.
#pragma once

#include "base/address.h"
#include "base/string.h"
#include "base/vector.h"

class IObject;

struct NeighbourChoice {
    bool chosen = false;
    string address;
    string note;
};

// A neighbour's fields as its row holds them.
struct NeighbourFields {
    vector<unsigned char> mac;
    IP6Address ip;
    unsigned int interfaceIndex = 0;
    bool ovik = false;
};

// The Address text for the neighbour clicked in the column (0 is the
// "MAC Address" column, -1 none).
string neighbourAddressText(NeighbourFields const& fields, int column);
// "AA:BB:CC:DD:EE:FF"; empty unless there are exactly six bytes.
string macAddressText(vector<unsigned char> const& mac);

// The Neighbors table's row (null: nothing chosen), its fields read by
// title from the record's type.
NeighbourChoice chooseNeighbour(IObject* record, int column);
// The Pelux Neighbors table's row: its "Address" MAC and "Identity".
NeighbourChoice choosePeluxNeighbour(IObject* record);
