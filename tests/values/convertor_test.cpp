// The convertor framework: interface ids, the shared helpers (numbers in a
// radix, sizes, version numbers, pairs) and the joined notifier.
#include "values/convertor.h"

#include "values/enum_convertors.h"
#include "values/number_convertors.h"
#include "values/size_convertors.h"
#include "values/text_convertors.h"
#include "uik/enumeration.h"
#include "uik/notifier.h"

#include "convertor_test_util.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

TEST(ConvertorFramework, CastAnswersTheConvertorAndOnlyEnumKindsTheEnumeration) {
    static char const* names[] = {"a", "b", nullptr};
    Reference<IEnum> e(createEnum(names));
    const struct {
        IConvertor* conv;
        bool isEnum;
    } cases[] = {
        {integerConvertor(0, 10, 0, 0), false},
        {textConvertor(0, 0xFFFFFFFF, false), false},
        {bytesConvertor(), false},
        {setConvertor(e), false},
        {enumConvertor(e, 0, false), true},
        {namedNumberConvertor(e, radixNumberConvertor(10, 0, 100, 0, 0)), true},
    };
    for (auto const& c : cases) {
        // The Reference takes over each raw convertor made in the table.
        Reference<IConvertor> conv(c.conv);
        EXPECT_EQ(conv->cast(CONVERTOR_ID), static_cast<void*>(conv.get()));
        EXPECT_EQ(conv->cast(ENUM_ID) != nullptr, c.isEnum);
        // Id 1 is answered by none of these convertors.
        EXPECT_EQ(conv->cast(1), nullptr);
        // The answer is the same when cast is called through the IBase base.
        EXPECT_EQ(static_cast<IBase*>(conv.get())->cast(CONVERTOR_ID), conv.get());
    }
}

TEST(ConvertorFramework, NumberTexts) {
    const struct {
        unsigned int value, radix;
        char const* text;
    } cases[] = {
        {255, 16, "ff"},
        {5, 2, "101"},
        {7, 10, "7"},
        {0, 2, "0"},
        {35, 36, "z"},
        {0xFFFFFFFF, 2, "11111111111111111111111111111111"},
        {0xFFFFFFFF, 10, "4294967295"},
        {10, 0, "10"},
        {10, 1, "10"},
        {10, 37, "10"}, // unusable radices print decimal
    };
    // Radix 36 uses 'z' for digit 35, and radices 0, 1 and 37 fall back to decimal.
    for (auto const& c : cases)
        EXPECT_EQ(str(number2string(c.value, c.radix)), c.text) << c.value << " " << c.radix;
    EXPECT_EQ(str(integer2string(INT_MIN)), "-2147483648");
    EXPECT_EQ(str(integer2string(-5)), "-5");
    EXPECT_EQ(str(radixName(10)), "decimal");
    EXPECT_EQ(str(radixName(16)), "hexadecimal");
    EXPECT_EQ(str(radixName(2)), "binary");
    EXPECT_EQ(str(radixName(8)), "8 base");
    // Only ASCII letters are lowered; the byte 0xC9 passes unchanged.
    EXPECT_EQ(str(lowerCopy("AbC\xC9z")), "abc\xC9z");
}

TEST(ConvertorFramework, SizeToString) {
    const struct {
        char const* prefix;
        unsigned int bytes;
        char const* text;
    } cases[] = {
        {"", 0, ""},
        {"", 2047, "2047 b"},
        {"", 2048, "2.00 kb"},
        {"", 2150, "2.10 kb"},
        {"", 4095, "4.00 kb"}, // the rounding carries into the whole part
        {"", 2097151, "2048.00 kb"},
        {"", 2097152, "2.00 Mb"},
        {"", 0xFFFFFFFF, "4096.00 Mb"},
        {"size ", 100, "size 100 b"},
        {"size ", 0, ""},
    };
    // Sizes under 2048 are shown in bytes, sizes from 2048 in kb with two decimals, and sizes from
    // 2097152 in Mb. A size of 0 gives empty text even with a prefix. For example, 2150 / 1024 =
    // 2.0996 rounds to "2.10".
    for (auto const& c : cases)
        EXPECT_EQ(str(sizeToString(c.prefix, c.bytes)), c.text) << c.bytes;
}

// Packs major, minor, kind and patch into one byte each, highest first, so numeric order is
// version order.
constexpr unsigned int V(unsigned int major, unsigned int minor, unsigned int kind,
                         unsigned int patch) {
    return major << 24 | minor << 16 | kind << 8 | patch;
}

TEST(ConvertorFramework, VersionNumber) {
    const struct {
        char const* text;
        unsigned int number;
    } cases[] = {
        {"6.48", V(6, 48, 102, 0)},
        {"6.49beta3", V(6, 49, 98, 3)},
        {"6.49rc1", V(6, 49, 99, 1)},
        {"6.49alpha2", V(6, 49, 97, 2)},
        {"6.49final", V(6, 49, 102, 0)},
        {"6.49beta", V(6, 49, 98, 0)},
        {"6.49.1", V(6, 49, 102, 1)},
        {"6.40.1 (stable)", V(6, 40, 102, 1)},
        {"6.40.0beta3", V(6, 40, 98, 3)},
        {"6.40test", V(6, 40, 102, 128)},
        {"6.40.1test", V(6, 40, 102, 129)},
        // not versions
        {"6.40.1beta2", 0},
        {"6.40test2", 0},
        {"6.40beta3x", 0},
        {"6.40gamma", 0},
        {"v6.40", 0},
        {".40", 0},
        {"6", 0},
        {"6.", 0},
        {"6.x", 0},
        {"6.40.", 0},
        {"", 0},
        {" 6.40", 0},
        // fields that do not fit their bits are clamped, never spilled
        {"6.40.200", V(6, 40, 102, 127)},
        {"6.300", V(6, 255, 102, 0)},
        {"300.1", V(255, 1, 102, 0)},
        {"6.40beta200", V(6, 40, 98, 127)},
        {"6.40.99999999999999999999", V(6, 40, 102, 127)},
    };
    // A "test" suffix adds 128 to the patch ("6.40test" gives 128, "6.40.1test" gives 129).
    // Patches clamp at 127, and major and minor clamp at 255.
    for (auto const& c : cases)
        EXPECT_EQ(versionNumber(c.text), c.number) << c.text;

    // Every text orders after the one before it.
    char const* ascending[] = {"6.48",   "6.49alpha2", "6.49beta3", "6.49rc1", "6.49",
                               "6.49.1", "6.49.127",   "6.255.300", "7.0",     "7.0.1"};
    for (unsigned int i = 1; i < sizeof ascending / sizeof ascending[0]; ++i)
        EXPECT_LT(versionNumber(ascending[i - 1]), versionNumber(ascending[i]))
            << ascending[i - 1] << " < " << ascending[i];
    // 6.49.200 clamps to patch 127, so it still sorts at or below 6.50.
    EXPECT_LE(versionNumber("6.49.200"), versionNumber("6.50"));
}

TEST(ConvertorFramework, NumberPairOrder) {
    const struct {
        NumberPair a, b;
        bool less;
    } cases[] = {
        {{1, 9}, {2, 0}, true},  {{2, 0}, {1, 9}, false},          {{1, 2}, {1, 3}, true},
        {{1, 3}, {1, 3}, false}, {{0xFFFFFFFF, 0}, {1, 0}, false},
    };
    // numPairLess compares the first words as unsigned numbers, then the second; so {0xFFFFFFFF,
    // 0} is not less than {1, 0}.
    for (auto c : cases)
        EXPECT_EQ(numPairLess(&c.a, &c.b), c.less);
}

// Counts the events it receives.
class CountingListener : public EventListener {
public:
    void onEvent(IBase*) override { ++count; }
    int count = 0;
};

TEST(ConvertorFramework, CombinedNotifierForwardsListenersToBothParts) {
    Reference<Notifier> a(createNotifier()), b(createNotifier());
    // With one part null, the other part is returned as it is, without a new notifier.
    EXPECT_EQ(combineNotifiers(nullptr, b), b.get());
    EXPECT_EQ(combineNotifiers(a, nullptr), a.get());
    EXPECT_EQ(combineNotifiers(nullptr, nullptr), nullptr);

    Reference<CountingListener> listener(new CountingListener);
    {
        Reference<Notifier> both(combineNotifiers(a, b));
        ASSERT_NE(both.get(), a.get());
        // The combined notifier holds its own reference on a.
        EXPECT_EQ(a->refCount(), 2);
        both->add(listener);
        a->notify(createEvent());
        b->notify(createEvent());
        // A listener added to the combined notifier receives events from both parts.
        EXPECT_EQ(listener->count, 2);
        both->remove(listener);
        a->notify(createEvent());
        EXPECT_EQ(listener->count, 2);
    }
    // Leaving the scope frees the combined notifier, which releases its references on a and on the
    // listener.
    EXPECT_EQ(a->refCount(), 1);
    EXPECT_EQ(listener->refCount(), 1);
}

} // namespace
