// Connect To texts: hosts, ports, bracketed IPv6 with zones, MAC addresses.
#include "app/parse_address.h"

#include <gtest/gtest.h>

namespace {

// A port must be digits only within 1..65535; leading zeros are allowed, and overflow past 32 bits
// is rejected rather than wrapped. Bare IPv6 is refused and must be bracketed, and a zone must be
// numeric. Six hex groups set mac, and the host then keeps the text's own case.
TEST(ParseAddress, Table) {
    struct {
        char const* text;
        bool ok;
        char const* host;
        unsigned int port;
        bool mac;
    } const cases[] = {
        {"10.0.0.1", true, "10.0.0.1", 0, false},
        {"router.lan", true, "router.lan", 0, false},
        {"", true, "", 0, false},
        {"10.0.0.1:65535", true, "10.0.0.1", 65535, false},
        {"10.0.0.1:1", true, "10.0.0.1", 1, false},
        {"10.0.0.1:0", false, "", 0, false},
        {"10.0.0.1:65536", false, "", 0, false},
        {"10.0.0.1:80x", false, "", 0, false},
        {"10.0.0.1:", false, "", 0, false},
        {"10.0.0.1:+80", false, "", 0, false},
        {"10.0.0.1:4294967377", false, "", 0, false}, // 2^32 + 81 must not wrap
        {"10.0.0.1:0008291", true, "10.0.0.1", 8291, false},
        {"fe80::1", false, "", 0, false},
        {"[fe80::1]", true, "fe80::1", 0, false},
        {"[fe80::1%3]", true, "fe80::1%3", 0, false},
        {"[fe80::1%12]:8291", true, "fe80::1%12", 8291, false},
        {"[fe80::1]x", false, "", 0, false},
        {"[fe80::1]:80x", false, "", 0, false},
        {"[fe80::1%]", false, "", 0, false},
        {"[fe80::1%eth0]", false, "", 0, false},
        {"[fe80::1", false, "", 0, false},
        {"[]", false, "", 0, false},
        {"4C:5E:0C:11:22:33", true, "4C:5E:0C:11:22:33", 0, true},
        {"4c:5e:0c:11:22:33", true, "4c:5e:0c:11:22:33", 0, true},
        {"4C:5E:0C:11:22", false, "", 0, false},
    };
    for (auto const& c : cases) {
        // The outputs start at sentinel values so that a success which leaves one unset shows as a
        // mismatch.
        string host("unchanged");
        unsigned int port = 77;
        bool mac = true;
        bool ok = parseAddress(c.text, host, port, mac);
        EXPECT_EQ(c.ok, ok) << c.text;
        // Outputs are compared only when both the expectation and the result are success.
        if (!ok || !c.ok)
            continue;
        EXPECT_EQ(string(c.host), host) << c.text;
        EXPECT_EQ(c.port, port) << c.text;
        EXPECT_EQ(c.mac, mac) << c.text;
    }
}

} // namespace
