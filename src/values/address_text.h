// Grammars and texts of IPv4 addresses, networks and ranges and of MAC
// addresses as users type them into fields and filters. IPv4 values are
// 32-bit words in network byte order (the first octet in the lowest byte)
// unless a name says host order.
#pragma once

#include "base/string.h"
#include "base/vector.h"

unsigned int hostOrder(unsigned int networkOrder);
unsigned int networkOrder(unsigned int hostOrder);

// 2 to 4 parts split by '.', each a C-style number (decimal, 0x hexadecimal
// or octal with a leading 0, after optional blanks) of at most 255; the parts
// before the last fill the bytes from the first on, the last part the fourth
// byte ("10.1" is 10.0.0.1).
bool parseIPv4(char const* p, char const* end, unsigned int& address);
// "a.b.c.d".
string ipv4Text(unsigned int address);

// The host-order mask of the first length bits (lengths above 32 count as 32).
unsigned int maskOfLength(unsigned int length);
// The number of leading ones of a host-order mask, or -1 when its ones are
// not contiguous.
int lengthOfMask(unsigned int hostMask);
// Decimal digits only, filling the piece, at most max.
bool parsePrefixLength(char const* p, char const* end, unsigned int max, unsigned int& length);

// An address, optionally "/" and a prefix length (0 to 32) or a mask in the
// address grammar; without one the mask is all ones.
bool parseIPv4Network(char const* p, char const* end, unsigned int& address, unsigned int& mask);
// A network without host bits (first .. its last address), else one address,
// else two addresses joined by the first '-'; the ends in network order,
// their order unchecked.
bool parseIPv4Range(string const& text, unsigned int& first, unsigned int& last);

// MAC bytes: a hex digit starts a byte of it and the next character when that
// is a hex digit too; blanks are skipped; ':' or '-' may only follow a byte.
// At most maxBytes bytes; the empty text gives none.
bool parseMACBytes(string const& text, unsigned int maxBytes, vector<unsigned char>& bytes);
// "AA:BB:CC:DD:EE:FF", or "XX:XX:XX:XX:XX:XX" when the value is not six bytes.
string macText(vector<unsigned char> const& bytes);
