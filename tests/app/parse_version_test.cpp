// Version codes: the documented examples, the order of kinds, and texts
// that are malformed or hold a number too big for its field.
#include "app/parse_version.h"

#include <gtest/gtest.h>

namespace {

TEST(ParseVersion, Codes) {
    struct {
        char const* text;
        unsigned int code;
    } const cases[] = {
        {"3.24", 0x03186600},
        {"6.49beta11", 0x0631620B},
        {"6.48.6", 0x06306606},
        {"6.49rc1", 0x06316301},
        {"7.1test", 0x07016680},
        {"7.1.2test", 0x07016682},
        {"6.49alpha", 0x06316100},
        {"6.49final", 0x06316600},
        {"  3.24", 0x03186600},
        {"255.255.255", 0xFFFF66FF},
        // malformed
        {"6.1.2beta3", 0},
        {"6.x", 0},
        {"6", 0},
        {"6.", 0},
        {".5", 0},
        {"", 0},
        {"3.24 ", 0},
        {"3.24\r", 0},
        {"3.24.", 0},
        {"3.24gamma", 0},
        {"3.24beta3x", 0},
        {"7.1test3", 0},
        {"-1.2", 0},
        {"3.-2", 0},
        // too big for the field: never spills into its neighbour
        {"256.0", 0},
        {"3.256", 0},
        {"3.24.256", 0},
        {"3.24beta256", 0},
        {"7.1.128test", 0},
        {"99999999999999999999.1", 0},
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.code, parseVersion(c.text)) << '"' << c.text << '"';
}

TEST(ParseVersion, Order) {
    char const* const ascending[] = {"3.24",    "3.24.1", "3.25alpha2", "3.25beta9",
                                     "3.25rc1", "3.25",   "3.25.1",     "4.0beta1"};
    for (unsigned int i = 1; i < sizeof ascending / sizeof *ascending; ++i)
        EXPECT_LT(parseVersion(ascending[i - 1]), parseVersion(ascending[i])) << ascending[i];
}

TEST(ParseVersion, EmbeddedZeroIsMalformed) {
    EXPECT_EQ(0u, parseVersion(string("3.24\0x", 6)));
}

} // namespace
