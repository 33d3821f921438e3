// The size and rate convertors: their unit steps, rounding and truncation,
// and that the text each prints reads back.
#include "values/size_convertors.h"

#include "convertor_test_util.h"

#include <gtest/gtest.h>

namespace {

// width is the byte size of the stored value, 4 or 8; describe is the text describe() must give.
struct Kind {
    char const* name;
    unsigned int width;
    IConvertor* (*make)();
    char const* describe;
};

const Kind KINDS[] = {
    {"bytes", 4, bytesConvertor, "bytes"},          {"kib", 4, kibibytesConvertor, "bytes"},
    {"bigBytes", 8, bigBytesConvertor, ""},         {"rate", 4, bitrateConvertor, "bitrate"},
    {"bigRate", 8, bigBitrateConvertor, "bitrate"},
};

// An unknown name records a failure and returns the first kind, so the case still runs.
Kind const& kind(char const* name) {
    for (Kind const& k : KINDS)
        if (std::string(k.name) == name)
            return k;
    ADD_FAILURE() << "no kind " << name;
    return KINDS[0];
}

TEST(SizeConvertors, ValueToText) {
    const struct {
        char const* kind;
        unsigned long long value;
        char const* text;
    } cases[] = {
        {"bytes", 0, "0 B"},
        {"bytes", 4999, "4999 B"},
        {"bytes", 5000, "4.9 KiB"},
        {"bytes", 4999999, "4882.8 KiB"},
        {"bytes", 5000000, "4.8 MiB"},
        {"bytes", 5376, "5.3 KiB"}, // 5.25 exactly: half rounds up in every build
        {"bytes", 0xFFFFFFFF, "4096.0 MiB"},
        {"kib", 4999, "4999 KiB"},
        {"kib", 5000, "4.9 MiB"},
        {"kib", 5000000, "4.8 GiB"},
        {"bigBytes", 4999, "4999 B"},
        {"bigBytes", 4999999999ull, "4768.4 MiB"},
        {"bigBytes", 5000000000ull, "4.7 GiB"},
        {"bigBytes", ~0ull, "17179869184.0 GiB"},
        {"rate", 1999, "1999 bps"},
        {"rate", 2000, "2.0 kbps"},
        {"rate", 2999, "2.9 kbps"}, // the tenths are truncated
        {"rate", 2000000, "2.0 Mbps"},
        {"rate", 1999999999, "1999.9 Mbps"},
        {"rate", 2000000000, "2.0 Gbps"},
        {"rate", 0xFFFFFFFF, "4.2 Gbps"},
        {"bigRate", 2000000000, "2.0 Gbps"},
        {"bigRate", 1000000000000ull, "1000.0 Gbps"},
        {"bigRate", ~0ull, "18446744073.7 Gbps"},
    };
    for (auto const& c : cases) {
        Kind const& k = kind(c.kind);
        Reference<IConvertor> conv(k.make());
        // The value is stored at the kind's width, so 4-byte kinds see only 32 bits.
        Scalar v = Scalar::of(c.value, k.width);
        EXPECT_EQ(str(conv->toString(v.ptr())), c.text) << c.kind << " " << c.value;
    }
    // The free function prints 5000 the same way the bytes convertor does.
    EXPECT_EQ(str(bytesToString(5000)), "4.9 KiB");
}

// An editable size or rate field shows the printed text; it must be valid
// and read back to a value that prints the same, and an untouched text must
// keep the exact count it was printed from.
TEST(SizeConvertors, PrintedTextReadsBack) {
    // The values sit on unit edges: 1999 and 2000 for rates, 4999 and 5000 for byte units, 1048576
    // and one past it, 5376 for rounding, and the 32-bit and 64-bit tops.
    unsigned long long const values[] = {
        0,       1,       1999,    2000,      4999,       5000,          5376,       1048576,
        1048577, 4999999, 5000000, 100000000, 2000000000, 0xFFFFFFFFull, 1ull << 40, ~0ull};
    for (Kind const& k : KINDS)
        for (unsigned long long value : values) {
            // Values above 32 bits are skipped for 4-byte kinds.
            if (k.width == 4 && value > 0xFFFFFFFFull)
                continue;
            Reference<IConvertor> conv(k.make());
            Scalar v = Scalar::of(value, k.width);
            std::string text = str(conv->toString(v.ptr()));
            SCOPED_TRACE(std::string(k.name) + " " + text);
            EXPECT_TRUE(conv->isValid(text.c_str()));
            // Read into a fresh value, the text only has to print the same again, since a unit
            // text drops digits: 4999999 prints as 4882.8 KiB.
            Scalar fresh;
            conv->fromString(fresh.ptr(), text.c_str());
            EXPECT_EQ(str(conv->toString(fresh.ptr())), text);
            // Read into v, which still holds the count the text was printed from, the count must
            // stay exact, so 4999999 survives its 4882.8 KiB text.
            conv->fromString(v.ptr(), text.c_str());
            EXPECT_EQ(v.get(k.width), value);
        }
}

TEST(SizeConvertors, TypedText) {
    const struct {
        char const* kind;
        char const* text;
        bool valid;
        unsigned long long value;
    } cases[] = {
        {"bytes", "1.5 MiB", true, 1572864}, {"bytes", "1536", true, 1536},
        {"bytes", " 2KiB ", true, 2048},     {"bytes", "4 GiB", false, 0}, // past 32 bits
        {"bytes", "5 kbps", false, 0},       {"bytes", "", false, 0},
        {"bytes", "1.5", true, 2}, // a fraction of the smallest unit rounds
        {"kib", "2 MiB", true, 2048},        {"bigBytes", "5 GiB", true, 5368709120ull},
        {"rate", "2.5 Mbps", true, 2500000}, {"rate", "5 Gbps", false, 0},
        {"rate", "10 MiB", false, 0},        {"bigRate", "5 Gbps", true, 5000000000ull},
        {"bigRate", "x", false, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " '" + c.text + "'");
        Kind const& k = kind(c.kind);
        Reference<IConvertor> conv(k.make());
        EXPECT_EQ(conv->isValid(c.text), c.valid);
        // Every case starts from 0, so a rejected text must leave 0 behind.
        Scalar v = Scalar::of(0, k.width);
        conv->fromString(v.ptr(), c.text);
        EXPECT_EQ(v.get(k.width), c.value);
    }
}

TEST(SizeConvertors, Order) {
    for (Kind const& k : KINDS) {
        SCOPED_TRACE(k.name);
        Reference<IConvertor> conv(k.make());
        EXPECT_EQ(str(conv->describe()), k.describe);
        Scalar v = Scalar::of(42, k.width);
        // setDefault leaves an existing 42 in place.
        conv->setDefault(v.ptr());
        EXPECT_EQ(v.get(k.width), 42u);
        EXPECT_TRUE(conv->hasValue(v.ptr()));
        Scalar zero, big = Scalar::of(~0ull, k.width);
        // The default Scalar counts as no value.
        EXPECT_FALSE(conv->hasValue(zero.ptr()));
        // ~0 stored at the kind's width must compare above 42, which holds only if the values
        // compare as unsigned.
        EXPECT_TRUE(conv->less(v.ptr(), big.ptr())); // unsigned
        EXPECT_FALSE(conv->less(big.ptr(), v.ptr()));
        EXPECT_EQ(conv->category(v.ptr()), NO_CATEGORY);
    }
}

} // namespace
