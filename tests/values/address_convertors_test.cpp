// The address, network, MAC and AS convertors: what each accepts and stores,
// how it prints, hints, orders and groups, and the address record grammar.
#include "values/address_convertors.h"

#include "values/address_text.h"
#include "uik/enumeration.h"

#include "convertor_test_util.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Packs four octets with the first in the lowest byte, the order the convertors store: v4(10, 1,
// 2, 3) is 0x0302010A. Only d is cast, because an unsigned char promotes to int, and a value of
// 128 or more shifted left by 24 would not fit a signed int.
unsigned int v4(unsigned char a, unsigned char b, unsigned char c, unsigned char d) {
    return a | b << 8 | c << 16 | static_cast<unsigned int>(d) << 24;
}

// Parses through the convertor and returns what it stored.
template <class T> T read(IConvertor* conv, char const* text, T start = T()) {
    T value = start;
    conv->fromString(&value, text);
    return value;
}

TEST(AddressConvertors, IPv4Grammar) {
    Reference<IConvertor> nonZero(ipAddressConvertor(false));
    Reference<IConvertor> zero(ipAddressConvertor(true));
    const struct {
        char const* text;
        bool valid;
        unsigned int value;
        char const* shown;
    } cases[] = {
        {"10.1.2.3", true, v4(10, 1, 2, 3), "10.1.2.3"},
        {"10.1", true, v4(10, 0, 0, 1), "10.0.0.1"},
        {"10.1.2", true, v4(10, 1, 0, 2), "10.1.0.2"},
        {"0x0a.1", true, v4(10, 0, 0, 1), "10.0.0.1"},
        {"010.0.0.1", true, v4(8, 0, 0, 1), "8.0.0.1"},
        {" 1. 2", true, v4(1, 0, 0, 2), "1.0.0.2"},
        {"256.1", false, 0, nullptr},
        {"1", false, 0, nullptr},
        {"1.2.3.4.5", false, 0, nullptr},
        {"1..2", false, 0, nullptr},
        {"1.2.", false, 0, nullptr},
        {"08.1", false, 0, nullptr},
        {"1.2x", false, 0, nullptr},
        {"", false, 0, nullptr},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.valid, nonZero->isValid(c.text));
        // 0x5555 is only a start value, and every rejected text must leave it unchanged.
        unsigned int value = read<unsigned int>(nonZero, c.text, 0x5555);
        EXPECT_EQ(c.valid ? c.value : 0x5555u, value);
        if (c.shown) {
            EXPECT_EQ(c.shown, str(nonZero->toString(&value)));
        }
    }
    // Only the convertor built with true accepts the all-zero address, and its description drops
    // "non zero".
    EXPECT_FALSE(nonZero->isValid("0.0.0.0"));
    EXPECT_TRUE(zero->isValid("0.0.0.0"));
    EXPECT_EQ("non zero ip address", str(nonZero->describe()));
    EXPECT_EQ("ip address", str(zero->describe()));
    // Ordered by host order, not by the stored word.
    unsigned int a = v4(1, 0, 0, 2), b = v4(2, 0, 0, 1);
    EXPECT_TRUE(zero->less(&a, &b));
    EXPECT_FALSE(zero->less(&b, &a));
}

TEST(AddressConvertors, IPv6Address) {
    Reference<IConvertor> plain(ipv6AddressConvertor(false, false));
    Reference<IConvertor> showV4(ipv6AddressConvertor(true, true));
    // "2001:db8::1" round-trips in its compressed form.
    IP6Address a = read<IP6Address>(plain, "2001:db8::1");
    EXPECT_EQ("2001:db8::1", str(plain->toString(&a)));
    // IPv4 text read by an IPv6 convertor becomes a v4-mapped address. The convertor built with
    // true, true prints it dotted, and the plain one prints it with the ::ffff: prefix.
    IP6Address mapped = read<IP6Address>(plain, "10.1");
    EXPECT_TRUE(mapped.isV4Mapped());
    EXPECT_EQ("10.0.0.1", str(showV4->toString(&mapped)));
    EXPECT_EQ("::ffff:10.0.0.1", str(plain->toString(&mapped)));
    // The plain convertor rejects the unspecified address written either way, and also two-group
    // text; the other convertor accepts "::".
    EXPECT_FALSE(plain->isValid("::"));
    EXPECT_FALSE(plain->isValid("0.0.0.0"));
    EXPECT_TRUE(showV4->isValid("::"));
    EXPECT_FALSE(plain->isValid("1:2"));
    // A default IP6Address reports no value.
    IP6Address unspecified;
    EXPECT_FALSE(plain->hasValue(&unspecified));
    // The mapped address sorts before 2001:db8::1.
    EXPECT_TRUE(plain->less(&mapped, &a));
}

TEST(AddressConvertors, NetmaskAndNetwork) {
    Reference<IConvertor> mask(netmaskConvertor(false));
    // A prefix length is stored as a mask word in the same octet order as v4, so /24 becomes
    // v4(255, 255, 255, 0).
    unsigned int m = read<unsigned int>(mask, "24");
    EXPECT_EQ(v4(255, 255, 255, 0), m);
    EXPECT_EQ("24", str(mask->toString(&m)));
    m = read<unsigned int>(mask, "255.255.0.0");
    EXPECT_EQ("16", str(mask->toString(&m)));
    // 33 is out of range, and 0 is accepted only by the convertor built with true.
    EXPECT_FALSE(mask->isValid("33"));
    EXPECT_FALSE(mask->isValid("0"));
    EXPECT_TRUE(Reference<IConvertor>(netmaskConvertor(true))->isValid("0"));
    // A mask with holes prints dotted, so that its text reads back.
    m = read<unsigned int>(mask, "255.0.255.0");
    EXPECT_EQ("255.0.255.0", str(mask->toString(&m)));

    Reference<IConvertor> loose(networkAddressConvertor(false, false));
    Reference<IConvertor> strict(networkAddressConvertor(false, true));
    EXPECT_TRUE(loose->isValid("10.1.2.3/8"));
    EXPECT_FALSE(strict->isValid("10.1.2.3/8"));
    EXPECT_TRUE(strict->isValid("10.0.0.0/8"));
    EXPECT_FALSE(loose->isValid("10.0.0.0/"));
    EXPECT_FALSE(loose->isValid("0.0.0.0/0"));
    // The hint spells out a network's first and last address; a single address or unreadable text
    // gives an empty hint.
    EXPECT_EQ("10.0.0.0 - 10.255.255.255", str(loose->hint("10.1.2.3/8")));
    EXPECT_EQ("", str(loose->hint("10.1.2.3")));
    EXPECT_EQ("", str(loose->hint("junk")));

    const struct {
        char const* text;
        IPv4Network value;
        char const* shown;
    } cases[] = {
        {"10.0.0.0/8", {v4(10, 0, 0, 0), v4(255, 0, 0, 0)}, "10.0.0.0/8"},
        {"10.1.2.3", {v4(10, 1, 2, 3), 0xFFFFFFFFu}, "10.1.2.3"},
        {"10.0.0.0/255.255.0.0", {v4(10, 0, 0, 0), v4(255, 255, 0, 0)}, "10.0.0.0/16"},
        {"10.0.0.0/255.0.255.0", {v4(10, 0, 0, 0), v4(255, 0, 255, 0)}, "10.0.0.0/255.0.255.0"},
        {"10.0.0.0/0", {v4(10, 0, 0, 0), 0}, "10.0.0.0/0"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        IPv4Network n = read<IPv4Network>(loose, c.text);
        EXPECT_EQ(c.value.address, n.address);
        EXPECT_EQ(c.value.mask, n.mask);
        EXPECT_EQ(c.shown, str(loose->toString(&n)));
        // Each printed text must itself be valid input.
        EXPECT_TRUE(loose->isValid(loose->toString(&n)));
    }
}

TEST(AddressConvertors, IPv6Network) {
    Reference<IConvertor> loose(ipv6NetworkConvertor(false, false));
    // Here the convertor built with true, true is the one that accepts ::/0 and rejects host bits.
    Reference<IConvertor> strict(ipv6NetworkConvertor(true, true));
    EXPECT_TRUE(loose->isValid("2001:db8::1/32"));
    EXPECT_FALSE(strict->isValid("2001:db8::1/32"));
    EXPECT_TRUE(strict->isValid("2001:db8::/32"));
    EXPECT_FALSE(loose->isValid("::/0"));
    EXPECT_TRUE(strict->isValid("::/0"));
    // The hint puts the first and last address of the block on separate lines.
    EXPECT_EQ("2001:db8::\n2001:db8:ffff:ffff:ffff:ffff:ffff:ffff",
              str(loose->hint("2001:db8::1/32")));
    EXPECT_EQ("", str(loose->hint("2001:db8::1")));

    // A strict order: the address decides before the prefix length.
    Network6 small = read<Network6>(loose, "2001:db8::/64");
    Network6 large = read<Network6>(loose, "2001:db9::/16");
    Network6 sameAddress = read<Network6>(loose, "2001:db8::/96");
    // db8/64 sorts before db9/16 despite its longer prefix, and with the same address, /64 sorts
    // before /96.
    EXPECT_TRUE(loose->less(&small, &large));
    EXPECT_FALSE(loose->less(&large, &small));
    EXPECT_TRUE(loose->less(&small, &sameAddress));
    EXPECT_EQ("2001:db8::/64", str(loose->toString(&small)));
    Network6 none;
    // A default Network6 reports no value.
    EXPECT_FALSE(loose->hasValue(&none));
}

TEST(AddressConvertors, IPv4Range) {
    Reference<IConvertor> conv(ipAddressRangeConvertor(false));
    // A range that covers an aligned block prints in prefix form, other ranges print with a dash,
    // and a single address prints alone. A reversed range is kept as written, while a prefix with
    // host bits, or a dash missing an end, is rejected.
    const struct {
        char const* text;
        bool valid;
        IPv4Range value;
        char const* shown;
    } cases[] = {
        {"10.0.0.0-10.0.0.255", true, {v4(10, 0, 0, 0), v4(10, 0, 0, 255)}, "10.0.0.0/24"},
        {"10.0.0.1-10.0.0.2", true, {v4(10, 0, 0, 1), v4(10, 0, 0, 2)}, "10.0.0.1-10.0.0.2"},
        {"10.0.0.0/24", true, {v4(10, 0, 0, 0), v4(10, 0, 0, 255)}, "10.0.0.0/24"},
        {"10.0.0.5", true, {v4(10, 0, 0, 5), v4(10, 0, 0, 5)}, "10.0.0.5"},
        {"0.0.0.0/0", true, {0, 0xFFFFFFFFu}, "0.0.0.0/0"},
        {"10.0.0.2-10.0.0.1", true, {v4(10, 0, 0, 2), v4(10, 0, 0, 1)}, "10.0.0.2-10.0.0.1"},
        {"10.0.0.1/24", false, {}, nullptr},
        {"10.0.0.1-", false, {}, nullptr},
        {"-10.0.0.1", false, {}, nullptr},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.valid, conv->isValid(c.text));
        // Invalid texts are only checked by isValid and are never parsed.
        if (!c.valid)
            continue;
        IPv4Range r = read<IPv4Range>(conv, c.text);
        EXPECT_EQ(c.value.first, r.first);
        EXPECT_EQ(c.value.last, r.last);
        EXPECT_EQ(c.shown, str(conv->toString(&r)));
    }
}

TEST(AddressConvertors, NetworkFlowIsDisplayOnly) {
    Reference<IConvertor> conv(networkFlowConvertor());
    // The port prints after a colon unless it is 0.
    NetworkFlow f = {v4(10, 0, 0, 1), 8080};
    EXPECT_EQ("10.0.0.1:8080", str(conv->toString(&f)));
    f.port = 0;
    EXPECT_EQ("10.0.0.1", str(conv->toString(&f)));
    // Even the convertor's own printed form is rejected, and fromString leaves the flow as it was,
    // so this convertor only prints.
    EXPECT_FALSE(conv->isValid("10.0.0.1:80"));
    conv->fromString(&f, "1.2.3.4");
    EXPECT_EQ(v4(10, 0, 0, 1), f.address);
}

// Turns bytes into a std::string so gtest can compare and print them, zero bytes included.
std::string bytesOf(vector<unsigned char> const& v) {
    return std::string(v.begin(), v.end());
}

TEST(AddressConvertors, MACAddress) {
    Reference<IConvertor> conv(macAddressConvertor(false));
    Reference<IConvertor> zero(macAddressConvertor(true));
    // Single digits are padded; bare hex, dashes and spaces are all accepted; and output is upper
    // case with colons. Stray or doubled separators, wrong group counts, bad digits and the
    // all-zero address are rejected by the convertor built with false.
    const struct {
        char const* text;
        bool valid;
        char const* shown;
    } cases[] = {
        {"0:1:2:3:4:5", true, "00:01:02:03:04:05"},
        {"001122334455", true, "00:11:22:33:44:55"},
        {"aa-bb-cc-dd-ee-ff", true, "AA:BB:CC:DD:EE:FF"},
        {"00 11 22 33 44 55", true, "00:11:22:33:44:55"},
        {":00:11:22:33:44:55", false, nullptr},
        {"00::11:22:33:44:55", false, nullptr},
        {"00:11:22:33:44", false, nullptr},
        {"00:11:22:33:44:55:66", false, nullptr},
        {"00:11:22:33:44:5g", false, nullptr},
        {"00:00:00:00:00:00", false, nullptr},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.valid, conv->isValid(c.text));
        if (!c.valid)
            continue;
        vector<unsigned char> mac = read<vector<unsigned char>>(conv, c.text);
        EXPECT_EQ(c.shown, str(conv->toString(&mac)));
    }
    // Empty text is rejected here but accepted by the convertor built with true, which stores six
    // zero bytes.
    EXPECT_FALSE(conv->isValid(""));
    EXPECT_TRUE(zero->isValid(""));
    EXPECT_EQ(std::string(6, '\0'), bytesOf(read<vector<unsigned char>>(zero, "")));

    // An empty vector prints as XX groups, has no value and sorts before any address.
    vector<unsigned char> none;
    vector<unsigned char> a = read<vector<unsigned char>>(conv, "00:0C:29:01:02:03");
    vector<unsigned char> b = read<vector<unsigned char>>(conv, "00:0C:2A:00:00:00");
    EXPECT_EQ("XX:XX:XX:XX:XX:XX", str(conv->toString(&none)));
    EXPECT_FALSE(conv->hasValue(&none));
    EXPECT_TRUE(conv->less(&none, &a));
    EXPECT_FALSE(conv->less(&a, &none));
    EXPECT_TRUE(conv->less(&a, &b));
    // The category is the first three bytes read as one number, so 00 0C 29 gives 0x000C29, and
    // its name is those bytes followed by "...". An empty address has category 0 and an empty
    // name.
    EXPECT_EQ(0x000C29u, conv->category(&a));
    EXPECT_EQ("00:0C:29...", str(conv->categoryName(&a)));
    EXPECT_EQ(0u, conv->category(&none));
    EXPECT_EQ("", str(conv->categoryName(&none)));
    // A rejected text leaves the value alone.
    conv->fromString(&a, "junk");
    EXPECT_EQ("00:0C:29:01:02:03", str(conv->toString(&a)));
}

TEST(AddressConvertors, MACAddressAndMask) {
    Reference<IConvertor> conv(macAddressMaskConvertor());
    // An all-ones mask is dropped from the text, a partial mask is kept after a slash, and empty
    // text reads as the zero address with no mask.
    const struct {
        char const* text;
        char const* shown;
    } cases[] = {
        {"00:11:22:33:44:55", "00:11:22:33:44:55"},
        {"00:11:22:33:44:55/FF:FF:FF:FF:FF:FF", "00:11:22:33:44:55"},
        {"00:11:22:33:44:55/FF:FF:FF:00:00:00", "00:11:22:33:44:55/FF:FF:FF:00:00:00"},
        {"", "00:00:00:00:00:00"},
        {"00:00:00:00:00:00/FF:00:00:00:00:00", "00:00:00:00:00:00/FF:00:00:00:00:00"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(conv->isValid(c.text));
        MACAndMask v = read<MACAndMask>(conv, c.text);
        EXPECT_EQ(c.shown, str(conv->toString(&v)));
    }
    // A slash with no mask after it, or an address of five groups, is rejected.
    EXPECT_FALSE(conv->isValid("00:11:22:33:44:55/"));
    EXPECT_FALSE(conv->isValid("00:11:22:33:44/FF:FF:FF:FF:FF:FF"));
    // A default MACAndMask prints as XX groups and has no value.
    MACAndMask empty;
    EXPECT_EQ("XX:XX:XX:XX:XX:XX", str(conv->toString(&empty)));
    EXPECT_FALSE(conv->hasValue(&empty));
}

TEST(AddressConvertors, ASNumbers) {
    Reference<IConvertor> as(asNumberConvertor());
    // The dotted form is the high part times 65536 plus the low part, so 1.10 is 65536 + 10 =
    // 65546, and it prints back as the plain number.
    EXPECT_EQ(65546u, read<unsigned int>(as, "1.10"));
    unsigned int v = 65546;
    EXPECT_EQ("65546", str(as->toString(&v)));
    EXPECT_EQ(4294967295u, read<unsigned int>(as, "4294967295"));
    // Each half of the dotted form must fit in 16 bits and the plain form in 32 bits; empty parts,
    // three parts and a sign are rejected.
    for (char const* bad : {"65536.1", "1.65536", "4294967296", "", "1.", ".1", "1.2.3", "-1"})
        EXPECT_FALSE(as->isValid(bad)) << bad;
    EXPECT_EQ("AS number or 2 numbers seperated with dot", str(as->describe()));

    // The enumeration table ends with a null name, and 64512 is named "private".
    static MapEntry const table[] = {{64512, "private"}, {0, nullptr}};
    Reference<IEnum> names(createEnum(table));
    Reference<IConvertor> pair(asColonNumberConvertor(names));
    // Written as numbers, both halves must fit in 16 bits, and the colon and the second number are
    // required.
    EXPECT_TRUE(pair->isValid("65000:100"));
    EXPECT_FALSE(pair->isValid("70000:1"));
    EXPECT_FALSE(pair->isValid("1:70000"));
    EXPECT_FALSE(pair->isValid("65000"));
    EXPECT_FALSE(pair->isValid("65000:"));
    // A name alone stores its number and 0, overwriting the 9, 9 start.
    NumberPair p = read<NumberPair>(pair, "private", NumberPair{9, 9});
    EXPECT_EQ(64512u, p.first);
    EXPECT_EQ(0u, p.second);
    EXPECT_EQ("private", str(pair->toString(&p)));
    p.second = 7; // the number shows with the name and reads back
    EXPECT_EQ("private:7", str(pair->toString(&p)));
    p = read<NumberPair>(pair, "private:7");
    EXPECT_EQ(64512u, p.first);
    EXPECT_EQ(7u, p.second);
    // After a name, the number must still fit in 16 bits and cannot be left empty.
    EXPECT_FALSE(pair->isValid("private:70000"));
    EXPECT_FALSE(pair->isValid("private:"));
    p = read<NumberPair>(pair, "65000:100");
    EXPECT_EQ("65000:100", str(pair->toString(&p)));
    // The text "bad" leaves 0, 0 rather than the 9, 9 start value.
    p = read<NumberPair>(pair, "bad", NumberPair{9, 9});
    EXPECT_EQ(0u, p.first);
    EXPECT_EQ(0u, p.second);
}

// The record convertor with two small enumerations.
struct RecordFixture : ::testing::Test {
    RecordFixture() {
        static MapEntry const interfaces[] = {{1, "ether1"}, {2, "ether2"}, {0, nullptr}};
        static char const* tables[] = {"main", "vpn", nullptr};
        percent = createEnum(interfaces);
        at = createEnum(tables);
    }
    // Each convertor is kept in made, so it stays held for the whole test while callers use the
    // raw pointer.
    IConvertor* make(unsigned int flags) {
        made.push_back(addressConvertor(flags, percent, at));
        return made.back();
    }
    Reference<IEnum> percent;
    Reference<IEnum> at;
    std::vector<Reference<IConvertor>> made;
};

TEST_F(RecordFixture, GrammarAndText) {
    const unsigned int ALL =
        ADDRESS_IPV4 | ADDRESS_IPV6 | ADDRESS_PREFIX | ADDRESS_AT | ADDRESS_PERCENT | ADDRESS_TEXT;
    const unsigned int ADDR = ADDRESS_IPV4 | ADDRESS_IPV6 | ADDRESS_PREFIX;
    // A plain address gains /32 or /128, a v4-mapped address prints as IPv4, and empty text is
    // valid and prints empty. With every flag set, a bare or % interface name sits on ::, @ takes
    // a table name, one & text is allowed, and ^ parts are accepted but not printed. Unknown
    // names, and parts whose flag is absent, are rejected.
    const struct {
        unsigned int flags;
        char const* text;
        char const* shown; // null: rejected
    } cases[] = {
        {ADDR, "10.0.0.0/8", "10.0.0.0/8"},
        {ADDR, "10.0.0.1", "10.0.0.1/32"},
        {ADDR, "2001:db8::/32", "2001:db8::/32"},
        {ADDR, "2001:db8::1", "2001:db8::1/128"},
        {ADDR, "::ffff:10.0.0.1", "10.0.0.1/32"},
        {ADDR, "", ""},
        {ADDR, "10.0.0.0/8/8", nullptr},
        {ADDR, "10.0.0.0/33", nullptr},
        {ADDR, "2001:db8::/129", nullptr},
        {ADDR, "10.0.0.0%ether1", nullptr},
        {ALL, "10.0.0.1%ether2@vpn&note", "10.0.0.1/32%ether2@vpn&note"},
        {ALL, "ether1", "::%ether1"},
        {ALL, "%ether1", "::%ether1"},
        {ADDRESS_PERCENT, "ether1", "ether1"},
        {ALL, "::%ether1", "::%ether1"},
        {ALL, "::/0", "::/0"},
        {ALL, "0.0.0.0/0", "0.0.0.0/0"},
        {ALL, "ether1%ether2", nullptr},
        {ALL, "@main", "::@main"},
        {ALL, "@nope", nullptr},
        {ALL, "&a&b", nullptr},
        {ALL, "10.0.0.1^x^y", "10.0.0.1/32"},
        {ALL, "eth", nullptr},
        {ADDRESS_IPV4 | ADDRESS_PREFIX, "2001:db8::1", nullptr},
        {ADDRESS_IPV6, "10.0.0.1", nullptr},
        {ADDRESS_IPV4, "10.0.0.1/8", nullptr},
        {ADDRESS_IPV4, "10.0.0.1", "10.0.0.1"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh convertor is made for each case, because the flags differ from case to case.
        IConvertor* conv = make(c.flags);
        EXPECT_EQ(c.shown != nullptr, conv->isValid(c.text));
        if (!c.shown)
            continue;
        AddressRecord r = read<AddressRecord>(conv, c.text);
        EXPECT_EQ(c.shown, str(conv->toString(&r)));
        // The printed text is read again and must compare equal both ways, so every accepted text
        // round-trips.
        AddressRecord again = read<AddressRecord>(conv, conv->toString(&r).c_str());
        EXPECT_FALSE(conv->less(&r, &again) || conv->less(&again, &r));
    }
}

TEST_F(RecordFixture, PartsTextsAndOrder) {
    IConvertor* conv = make(ADDRESS_IPV4 | ADDRESS_IPV6 | ADDRESS_PREFIX | ADDRESS_AT |
                            ADDRESS_PERCENT | ADDRESS_TEXT);
    // A default record has no value and prints empty.
    AddressRecord r;
    EXPECT_FALSE(conv->hasValue(&r));
    EXPECT_EQ("", str(conv->toString(&r)));
    // percent 99 is not in the interfaces map and prints as *99.
    r.percent = 99;
    r.at = 7;
    EXPECT_TRUE(conv->hasValue(&r));
    // Names the enumerations do not know.
    EXPECT_EQ("::%*99@main", str(conv->toString(&r)));
    EXPECT_EQ("address", str(conv->describe()));

    // Each record differs from a in one part, to show which part decides the order.
    AddressRecord a = read<AddressRecord>(conv, "10.0.0.1/32");
    AddressRecord b = read<AddressRecord>(conv, "10.0.0.1/32@main");
    AddressRecord c = read<AddressRecord>(conv, "10.0.0.1/32&a");
    AddressRecord d = read<AddressRecord>(conv, "10.0.0.2/8");
    EXPECT_TRUE(conv->less(&a, &b)); // -1 before 0
    EXPECT_TRUE(conv->less(&a, &c)); // empty text first
    EXPECT_TRUE(conv->less(&b, &d)); // address first
    EXPECT_FALSE(conv->less(&d, &a));

    // Without the IPv6 flag the address prints from its last four bytes.
    IConvertor* v4only = make(ADDRESS_IPV4 | ADDRESS_PREFIX);
    AddressRecord none;
    EXPECT_EQ("0.0.0.0", str(v4only->toString(&none)));
}

TEST(AddressText, MasksAndLengths) {
    // maskOfLength sets the high bits of the word, so length 1 gives 0x80000000, unlike the octet
    // order the netmask convertor stores; lengths past 32 give all ones.
    EXPECT_EQ(0u, maskOfLength(0));
    EXPECT_EQ(0xFFFFFFFFu, maskOfLength(32));
    EXPECT_EQ(0xFFFFFFFFu, maskOfLength(40));
    EXPECT_EQ(0x80000000u, maskOfLength(1));
    // lengthOfMask gives -1 for any word whose set bits are not a run from the top, such as
    // 0xFF00FF00 or a lone low bit.
    EXPECT_EQ(0, lengthOfMask(0));
    EXPECT_EQ(32, lengthOfMask(0xFFFFFFFFu));
    EXPECT_EQ(-1, lengthOfMask(0xFF00FF00u));
    EXPECT_EQ(-1, lengthOfMask(0x00000001u));
}

} // namespace
