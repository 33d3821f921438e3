// The local IPv4 adapters as the system lists them, each with its first
// prefix, and the broadcast address of such a prefix: the MAC transport and
// neighbour discovery both send to every adapter's own segment.
#pragma once

#include "base/string.h"
#include "base/vector.h"

// One local network adapter as the system lists it.
struct MacAdapterInfo {
    unsigned int index;
    string name;
    unsigned char mac[6];
    bool hasPrefix;
    // The first prefix: its address (network order) and length in bits.
    unsigned int address;
    unsigned int prefixLength;
};

// The prefix's broadcast address (network order): the address with every
// bit past the prefix set; a length over 32 counts as 32.
unsigned int broadcastOf(unsigned int address, unsigned int prefixLength);

// Appends the system's IPv4 adapters in its order (the IP helper's list, on
// Windows only); false when the system could not list them.
bool queryIPv4Adapters(vector<MacAdapterInfo>& adapters);
