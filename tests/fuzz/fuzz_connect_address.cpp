// Feeds arbitrary text to the Connect To classifier. An accepted TCP
// address has a port of 0 (the default) or 1 to 65535; an accepted
// bracketed one classifies again the same way once rebuilt from its parts.
#include "app/parse_address.h"

#include <stddef.h>
#include <stdint.h>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size > 4096)
        return 0;
    string text(reinterpret_cast<char const*>(data), static_cast<unsigned int>(size));
    string host;
    unsigned int port = 0;
    bool mac = false;
    if (!parseAddress(text, host, port, mac))
        return 0;
    if (port > 65535)
        __builtin_trap();
    if (mac) {
        if (port != 0 || host != text)
            __builtin_trap();
        return 0;
    }
    if (text.length() > 0 && text[0] == '[') {
        string again = "[" + host + "]";
        if (port)
            again += ":" + toString(port);
        string host2;
        unsigned int port2 = 0;
        bool mac2 = false;
        if (!parseAddress(again, host2, port2, mac2) || host2 != host || port2 != port || mac2)
            __builtin_trap();
    }
    return 0;
}
