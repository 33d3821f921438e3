// Feeds arbitrary text to every address parser. A text that parses must
// print to a text that parses back to the same value.
#include "base/address.h"

#include <stddef.h>
#include <stdint.h>

namespace {

template <class T> void roundTrip(T const& value, string const& text) {
    T back;
    if (!back.parse(text.c_str(), text.length()) || !(back == value))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size > 4096)
        return 0;
    char const* text = reinterpret_cast<char const*>(data);
    unsigned int length = (unsigned int)size;

    MACAddress mac;
    if (mac.parse(text, length))
        roundTrip(mac, mac.toString());

    IPAddress ip;
    if (ip.parse(text, length))
        roundTrip(ip, ip.toString());

    IP6Address ip6;
    if (ip6.parse(text, length)) {
        roundTrip(ip6, ip6.toString(false));
        ip6.toString(true);
    }

    Network6 net;
    if (net.parse(string(text, length))) {
        Network6 back;
        if (!back.parse(net.toString(false)) || !(back == net))
            __builtin_trap();
        net.toString(true);
        net.contains(ip6);
        net.contains(back);
    }
    return 0;
}
