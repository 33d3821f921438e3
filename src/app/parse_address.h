// Classifying the text typed into Connect To: a MAC address for the MAC
// transport, or a host (name, IPv4, or bracketed IPv6 with an optional
// "%" zone) with an optional ":port" for TCP.
#pragma once

#include "base/string.h"

// True when the text names a device. Port 0 means the transport's default.
// A MAC text is returned whole as the host with mac set. An unbracketed IPv6
// address is refused: its second colon makes the port invalid.
bool parseAddress(string const& text, string& host, unsigned int& port, bool& mac);
