// Convertors of network identities: IPv4 and IPv6 addresses, netmasks, IPv4
// and IPv6 networks, IPv4 ranges, network flows, MAC addresses with and
// without a mask, AS numbers, and the composite address record. IPv4 words
// are in network byte order.
#pragma once

#include "base/address.h"
#include "base/vector.h"
#include "values/convertor.h"

class IEnum;

struct IPv4Network {
    unsigned int address;
    unsigned int mask;
};

struct IPv4Range {
    unsigned int first;
    unsigned int last;
};

struct NetworkFlow {
    unsigned int address;
    unsigned int port;
};

struct MACAndMask {
    vector<unsigned char> address;
    vector<unsigned char> mask;
};

// An address with optional named parts, as "10.0.0.0/8%ether1@main&note".
struct AddressRecord {
    AddressRecord() : prefix(-1), at(-1), percent(0xFFFFFFFFu) {}

    IP6Address address;   // IPv4 addresses IPv4-mapped
    short prefix;         // -1 none; IPv4 lengths as typed (0 to 32)
    short at;             // index into the @-names, -1 none
    unsigned int percent; // value of the %-names, 0xFFFFFFFF none
    string text;          // the &-text
};

// Flags of the address record convertor.
enum : unsigned int {
    ADDRESS_IPV4 = 0x01,    // IPv4 allowed; IPv4-mapped addresses print dotted
    ADDRESS_IPV6 = 0x02,    // IPv6 allowed
    ADDRESS_AT = 0x04,      // "@name" allowed
    ADDRESS_PREFIX = 0x10,  // "/length" allowed; the address always prints
    ADDRESS_PERCENT = 0x20, // "%name" allowed
    ADDRESS_TEXT = 0x40,    // "&text" allowed
};

// unsigned int value.
IConvertor* ipAddressConvertor(bool allowZero);
// IP6Address value; showV4 prints IPv4-mapped addresses dotted.
IConvertor* ipv6AddressConvertor(bool allowZero, bool showV4);
// unsigned int mask, shown as its prefix length.
IConvertor* netmaskConvertor(bool allowZero);
// IPv4Network value; strict rejects host bits outside the mask.
IConvertor* networkAddressConvertor(bool allowZero, bool strict);
// Network6 value.
IConvertor* ipv6NetworkConvertor(bool allowZero, bool strict);
// IPv4Range value, shown as one address, a network or "first-last".
IConvertor* ipAddressRangeConvertor(bool unused);
// NetworkFlow value; display only.
IConvertor* networkFlowConvertor();
// vector<unsigned char> value of six bytes when set.
IConvertor* macAddressConvertor(bool allowZero);
// MACAndMask value.
IConvertor* macAddressMaskConvertor();
// unsigned int AS number, typed plain or as "high.low".
IConvertor* asNumberConvertor();
// NumberPair (AS, number) typed "AS:number", or as a name of the AS alone
// (number 0) or followed by ":number"; the convertor holds a reference on
// the names (may be null).
IConvertor* asColonNumberConvertor(IEnum* names);
// AddressRecord value. The enumerations are borrowed: they must outlive it.
IConvertor* addressConvertor(unsigned int flags, IEnum* percentNames, IEnum* atNames);

// Parses an address record text with the convertor's grammar.
bool parseAddressRecord(string const& text, unsigned int flags, IEnum* percentNames, IEnum* atNames,
                        AddressRecord& record);
