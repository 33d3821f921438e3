// The broadcast address of an adapter's prefix, in the network order the
// system gives addresses in: the bounds of the prefix length included.
#include "link/adapter_list.h"

#include <gtest/gtest.h>

#include <string.h>

namespace {

unsigned int ip(unsigned char a, unsigned char b, unsigned char c, unsigned char d) {
    unsigned char bytes[4] = {a, b, c, d};
    unsigned int value;
    memcpy(&value, bytes, 4);
    return value;
}

TEST(AdapterList, BroadcastSetsTheHostBitsOfThePrefix) {
    struct Case {
        unsigned int address, length, broadcast;
    } const cases[] = {
        {ip(10, 0, 0, 1), 24, ip(10, 0, 0, 255)},
        {ip(192, 168, 3, 7), 16, ip(192, 168, 255, 255)},
        {ip(172, 16, 0, 9), 12, ip(172, 31, 255, 255)},
        {ip(10, 0, 0, 4), 31, ip(10, 0, 0, 5)},
        {ip(10, 0, 0, 4), 32, ip(10, 0, 0, 4)},
        {ip(10, 0, 0, 4), 40, ip(10, 0, 0, 4)}, // a length past 32 counts as 32
        {ip(10, 0, 0, 4), 0, ip(255, 255, 255, 255)},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.broadcast, broadcastOf(c.address, c.length)) << "/" << c.length;
}

} // namespace
