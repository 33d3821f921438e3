// The provider registry and the small packing helpers.
#include "uik/pack.h"
#include "uik/provider.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The fake provider records the key and flags it was asked with. It hands its answer straight to
// the consumer, inside the provide call.
struct Answering : IObjectProvider {
    explicit Answering(IBase* answer) : answer(answer) {}
    void provide(string const& key, unsigned int flags, IObjectConsumer* consumer) override {
        lastKey = key.c_str();
        lastFlags = flags;
        consumer->consume(answer);
    }
    IBase* answer;
    std::string lastKey;
    unsigned int lastFlags = 0;
};

// The fake consumer counts its calls, so a lookup that reaches no provider shows as an unchanged
// count.
struct Collecting : IObjectConsumer {
    void consume(IBase* object) override {
        ++calls;
        got = object;
    }
    int calls = 0;
    IBase* got = nullptr;
};

// Registering a second provider under a taken name leaves the first in place. Unregistering with a
// provider that does not own the name changes nothing, while the owner's unregister leaves the
// name with no provider.
TEST(Providers, FirstRegistrationWinsAndOnlyItsOwnerUnregisters) {
    Reference<IBase> objectA(new IBase), objectB(new IBase);
    Reference<Answering> a(new Answering(objectA)), b(new Answering(objectB));
    registerProvider("test.first", a);
    registerProvider("test.first", b);
    Reference<Collecting> consumer(new Collecting);
    lookupObject("test.first", "key", 7, consumer);
    EXPECT_EQ(objectA.get(), consumer->got);
    EXPECT_EQ("key", a->lastKey);
    EXPECT_EQ(7u, a->lastFlags);

    unregisterProvider("test.first", b);
    lookupObject("test.first", "key", 0, consumer);
    EXPECT_EQ(2, consumer->calls);
    unregisterProvider("test.first", a);
    lookupObject("test.first", "key", 0, consumer);
    EXPECT_EQ(2, consumer->calls);
}

// Lookups match whole names only: "test.c" and the prefix "test." reach no provider. The providers
// are unregistered at the end because the registry outlives the test.
TEST(Providers, NamesAreKeptApartAndUnknownNamesCallNothing) {
    Reference<IBase> objectA(new IBase), objectB(new IBase);
    Reference<Answering> a(new Answering(objectA)), b(new Answering(objectB));
    registerProvider("test.b", b);
    registerProvider("test.a", a);
    Reference<Collecting> consumer(new Collecting);
    lookupObject("test.b", "", 0, consumer);
    EXPECT_EQ(objectB.get(), consumer->got);
    lookupObject("test.c", "", 0, consumer);
    lookupObject("test.", "", 0, consumer);
    EXPECT_EQ(1, consumer->calls);
    unregisterProvider("test.a", a);
    unregisterProvider("test.b", b);
}

// Keys are lower-cased, spaces and tabs become '-', and the result is cut to 10 characters. So "IP
// Addresses 12" becomes "ip-address".
TEST(Providers, LookupKeys) {
    struct {
        char const* text;
        char const* key;
    } cases[] = {
        {"IP Addresses 12", "ip-address"},
        {"", ""},
        {"Short\tT", "short-t"},
        {"ABCDEFGHIJKL", "abcdefghij"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(string(c.key), makeLookupKey(c.text)) << c.text;
}

// Each value keeps its low 16 bits, low byte first: 0x12345678 packs to 0x78 0x56, and 1 packs to
// 0x01 0x00.
TEST(Pack, Array16KeepsLowSixteenBitsLittleEndian) {
    EXPECT_TRUE(packArray16(vector<unsigned int>()).empty());
    string packed = packArray16(vector<unsigned int>{0x12345678u, 1u, 0xFFFFu});
    EXPECT_EQ(string("\x78\x56\x01\x00\xFF\xFF", 6), packed);
}

} // namespace
