// The number convertors (see number_convertors.h).
#include "values/number_convertors.h"

#include "values/number_text.h"

namespace {

// INT_MIN_32 is written as -2147483647 - 1 because 2147483648 alone does not fit an int.
// INT_MAX_32 also serves as integerConvertor's "use min" default marker. U32_MAX and U64_MAX are
// the open upper bounds that describeUnsigned tests for.
const int INT_MIN_32 = -2147483647 - 1;
const int INT_MAX_32 = 2147483647;
const unsigned int U32_MAX = 0xFFFFFFFFu;
const unsigned long long U64_MAX = 0xFFFFFFFFFFFFFFFFull;

// Every convertor reads and writes its field through these casts, so the value pointer must point
// to a T of the convertor's own kind: int, unsigned int, unsigned long long or long long.
template <class T> T read(void const* value) {
    return *static_cast<T const*>(value);
}
template <class T> void write(void* value, T v) {
    *static_cast<T*>(value) = v;
}

// Groups of the integer and radix kinds: 10, 100, 1000, 10000, then none.
template <class T> unsigned int decadeCategory(T v) {
    // Each bound is inclusive: 10 goes to group 10, 11 to group 100, and 10001 to NO_CATEGORY.
    // With a signed T, every negative value is at most 10 and so lands in group 10.
    if (v <= 10)
        return 10;
    if (v <= 100)
        return 100;
    if (v <= 1000)
        return 1000;
    if (v <= 10000)
        return 10000;
    return NO_CATEGORY;
}

// Each group is named by its upper bound, as "100"; NO_CATEGORY is named "more than 10000".
string decadeName(unsigned int category) {
    return category == NO_CATEGORY ? string("more than 10000") : formatText("%u", category);
}

// Groups of the number kinds: up to 1k, 1M, 1G, then the rest.
unsigned int magnitudeCategory(unsigned long long v) {
    // The bounds are inclusive here too: 1000 is in group 1000 and 1001 in group 1000000. Every
    // value above 1000000000, 64-bit ones included, gives NO_CATEGORY.
    if (v <= 1000)
        return 1000;
    if (v <= 1000000)
        return 1000000;
    if (v <= 1000000000)
        return 1000000000;
    return NO_CATEGORY;
}

// Any category other than the three bounds, NO_CATEGORY included, is named "10G", however large
// the value behind it.
string magnitudeName(unsigned int category) {
    switch (category) {
    case 1000:
        return "1k";
    case 1000000:
        return "1M";
    case 1000000000:
        return "1G";
    default:
        return "10G";
    }
}

// "<noun>", "<noun> greater than <min - 1>" or "<noun> in range [<min>;<max>]"
// by which bounds are open. Unsigned bounds print unsigned.
string describeUnsigned(string const& noun, unsigned long long min, unsigned long long max,
                        unsigned long long openMax) {
    // When both bounds are open the result is the bare noun. Only an open max reaches the second
    // form, and there min is above 0, so min - 1 cannot wrap: min 1 gives "number greater than 0",
    // while min 5 and max 9 give "number in range [5;9]".
    if (min == 0 && max == openMax)
        return noun;
    if (max == openMax)
        return noun + " greater than " + decimal64(min - 1);
    return noun + " in range [" + decimal64(min) + ";" + decimal64(max) + "]";
}

// Signed 32-bit convertor. m_optval marks "not set" for hasValue and setNone, and m_def is what
// setDefault writes; the two may differ, so a defaulted value can still count as set.
class IntegerConvertor : public IConvertor {
public:
    IntegerConvertor(int min, int max, int optval, int def)
        : m_min(min), m_max(max), m_optval(optval), m_def(def == INT_MAX_32 ? min : def) {}

    string toString(void const* value) override {
        int v = read<int>(value);
        // Only the default is pulled into [min;max] for display. With min 1, max 10 and def 0, a
        // stored 0 shows "1", while any other out-of-range value, say 42, shows as it is.
        if (v == m_def)
            v = v < m_min ? m_min : v > m_max ? m_max : v;
        return integer2string(v);
    }
    void fromString(void* value, string const& text) override {
        // Writes leadingInteger's reading with no bounds check; the bounds apply only in isValid.
        write(value, leadingInteger(text));
    }
    bool isValid(string const& text) override {
        int v;
        return parseInteger(text, v) && v >= m_min && v <= m_max;
    }
    bool hasValue(void const* value) override { return read<int>(value) != m_optval; }
    void setDefault(void* value) override { write(value, m_def); }
    void setNone(void* value) override { write(value, m_optval); }
    string describe() override {
        // Both bounds open gives "integer". With only max open, the lower bound prints as min - 1,
        // which cannot overflow because min is then above INT_MIN_32.
        if (m_min == INT_MIN_32 && m_max == INT_MAX_32)
            return "integer";
        if (m_max == INT_MAX_32)
            return formatText("integer greater than %d", m_min - 1);
        return formatText("ingeger in range [%d;%d]", m_min, m_max);
    }
    bool less(void const* a, void const* b) override { return read<int>(a) < read<int>(b); }
    // Flipping the sign bit makes unsigned key order match signed order: INT_MIN maps to 0, -1 to
    // 0x7FFFFFFF, 0 to 0x80000000 and INT_MAX to 0xFFFFFFFF.
    bool orderKey(void const* value, unsigned long long* key) override {
        *key = (unsigned int)read<int>(value) ^ 0x80000000u;
        return true;
    }
    unsigned int category(void const* value) override { return decadeCategory(read<int>(value)); }
    string categoryName(void const* value) override { return decadeName(category(value)); }

private:
    int m_min;
    int m_max;
    int m_optval;
    int m_def;
};

// Unsigned 32-bit convertor whose text uses m_radix in both directions: number2string writes it,
// and leadingRadixNumber and parseRadixText read it. Unlike the integer kind, def is kept exactly
// as given.
class RadixNumberConvertor : public IConvertor {
public:
    RadixNumberConvertor(unsigned int radix, unsigned int min, unsigned int max,
                         unsigned int optval, unsigned int def)
        : m_radix(radix), m_min(min), m_max(max), m_optval(optval), m_def(def) {}

    string toString(void const* value) override {
        unsigned int v = read<unsigned int>(value);
        // Only a default outside the bounds is replaced, and by min rather than by clamping: with
        // min 1, max 255 and def 0, a stored 0 shows as 1 in the radix.
        if (v == m_def && (v < m_min || v > m_max))
            v = m_min;
        return number2string(v, m_radix);
    }
    void fromString(void* value, string const& text) override {
        // As in the integer kind, the value is written without a bounds check.
        write(value, leadingRadixNumber(text, m_radix));
    }
    bool isValid(string const& text) override {
        unsigned int v;
        return parseRadixText(text, m_radix, v) && v >= m_min && v <= m_max;
    }
    bool hasValue(void const* value) override { return read<unsigned int>(value) != m_optval; }
    void setDefault(void* value) override { write(value, m_def); }
    void setNone(void* value) override { write(value, m_optval); }
    string describe() override {
        // radixName supplies the noun's prefix, and U32_MAX is the open upper bound.
        return describeUnsigned(radixName(m_radix) + " number", m_min, m_max, U32_MAX);
    }
    bool less(void const* a, void const* b) override {
        return read<unsigned int>(a) < read<unsigned int>(b);
    }
    bool orderKey(void const* value, unsigned long long* key) override {
        *key = read<unsigned int>(value);
        return true;
    }
    unsigned int category(void const* value) override {
        return decadeCategory(read<unsigned int>(value));
    }
    string categoryName(void const* value) override { return decadeName(category(value)); }

private:
    unsigned int m_radix;
    unsigned int m_min;
    unsigned int m_max;
    unsigned int m_optval;
    unsigned int m_def;
};

// Unsigned 32-bit convertor of short forms: shortForm writes them, and parseShortNumber reads the
// whole text from begin to end. 0 is the none value for hasValue and setDefault.
class NumberConvertor : public IConvertor {
public:
    NumberConvertor(unsigned int min, unsigned int max) : m_min(min), m_max(max) {}

    string toString(void const* value) override { return shortForm(read<unsigned int>(value)); }
    // Text that does not parse leaves the field as it was; the bounds are checked only by isValid.
    void fromString(void* value, string const& text) override {
        unsigned int v;
        if (parseShortNumber(text.begin(), text.end(), v))
            write(value, v);
    }
    bool isValid(string const& text) override {
        unsigned int v;
        return parseShortNumber(text.begin(), text.end(), v) && v >= m_min && v <= m_max;
    }
    bool hasValue(void const* value) override { return read<unsigned int>(value) != 0; }
    void setDefault(void* value) override { write(value, 0u); }
    string describe() override { return describeUnsigned("number", m_min, m_max, U32_MAX); }
    bool less(void const* a, void const* b) override {
        return read<unsigned int>(a) < read<unsigned int>(b);
    }
    bool orderKey(void const* value, unsigned long long* key) override {
        *key = read<unsigned int>(value);
        return true;
    }
    unsigned int category(void const* value) override {
        // The 32-bit value widens for magnitudeCategory, so anything above 1000000000 gets
        // NO_CATEGORY and is named "10G".
        return magnitudeCategory(read<unsigned int>(value));
    }
    string categoryName(void const* value) override { return magnitudeName(category(value)); }

private:
    unsigned int m_min;
    unsigned int m_max;
};

// Unsigned 64-bit convertor with short forms in both directions. parseBigNumber gets true here,
// the same flag parseFilterBigNumber passes, and false in the kind with a none value.
class BigNumberConvertor : public IConvertor {
public:
    BigNumberConvertor(unsigned long long min, unsigned long long max) : m_min(min), m_max(max) {}

    string toString(void const* value) override {
        return shortForm64(read<unsigned long long>(value));
    }
    void fromString(void* value, string const& text) override {
        unsigned long long v;
        if (parseBigNumber(text, true, v))
            write(value, v);
    }
    bool isValid(string const& text) override {
        unsigned long long v;
        return parseBigNumber(text, true, v) && v >= m_min && v <= m_max;
    }
    bool hasValue(void const* value) override { return read<unsigned long long>(value) != 0; }
    void setDefault(void* value) override { write(value, 0ull); }
    string describe() override { return describeUnsigned("number", m_min, m_max, U64_MAX); }
    bool less(void const* a, void const* b) override {
        return read<unsigned long long>(a) < read<unsigned long long>(b);
    }
    bool orderKey(void const* value, unsigned long long* key) override {
        *key = read<unsigned long long>(value);
        return true;
    }
    unsigned int category(void const* value) override {
        return magnitudeCategory(read<unsigned long long>(value));
    }
    string categoryName(void const* value) override { return magnitudeName(category(value)); }

private:
    unsigned long long m_min;
    unsigned long long m_max;
};

// Unsigned 64-bit convertor whose none value is a parameter: setDefault writes m_none, and
// hasValue is false only for it. Text is plain decimal64 digits, read with parseBigNumber's flag
// false.
class BigNumberWithNoneConvertor : public IConvertor {
public:
    BigNumberWithNoneConvertor(unsigned long long min, unsigned long long max,
                               unsigned long long none)
        : m_min(min), m_max(max), m_none(none) {}

    string toString(void const* value) override {
        unsigned long long v = read<unsigned long long>(value);
        // A none outside the bounds shows as min, as in the radix kind: with min 1 and none 0, a
        // stored 0 shows "1".
        if (v == m_none && (v < m_min || v > m_max))
            v = m_min;
        return decimal64(v);
    }
    void fromString(void* value, string const& text) override {
        unsigned long long v;
        if (parseBigNumber(text, false, v))
            write(value, v);
    }
    bool isValid(string const& text) override {
        unsigned long long v;
        return parseBigNumber(text, false, v) && v >= m_min && v <= m_max;
    }
    bool hasValue(void const* value) override { return read<unsigned long long>(value) != m_none; }
    void setDefault(void* value) override { write(value, m_none); }
    string describe() override { return describeUnsigned("number", m_min, m_max, U64_MAX); }
    bool less(void const* a, void const* b) override {
        return read<unsigned long long>(a) < read<unsigned long long>(b);
    }
    bool orderKey(void const* value, unsigned long long* key) override {
        *key = read<unsigned long long>(value);
        return true;
    }

private:
    unsigned long long m_min;
    unsigned long long m_max;
    unsigned long long m_none;
};

// Signed 32-bit convertor that holds the value times m_scale. m_trim shapes only toString;
// fromString, isValid and the bounds all work on the stored count.
class FixedPointConvertor : public IConvertor {
public:
    // A scale of 0 would divide by zero: it counts as 1.
    FixedPointConvertor(unsigned int scale, int min, int max, bool trim)
        : m_scale(scale == 0 ? 1 : scale), m_min(min), m_max(max), m_trim(trim) {}

    // The fraction has the digits of scaledFraction, so that a scale that is
    // no power of ten still shows a text that reads back to the value.
    string toString(void const* value) override {
        // Wide signed arithmetic lets the magnitude of INT_MIN fit when it is negated below.
        long long v = read<int>(value);
        long long scale = m_scale;
        // Division truncates toward zero, so the whole part keeps the sign and the fraction comes
        // from the magnitude: 1234 at scale 100 gives whole 12 and fraction 34; -1234 gives whole
        // -12 and fraction 34.
        long long whole = v / scale;
        if (scaleDigits(m_scale) == 0)
            return signedDecimal64(whole);
        unsigned int fraction = static_cast<unsigned int>((v < 0 ? -v : v) % scale);
        // A value between -1 and 0 has whole 0, which prints with no sign, so the minus is added
        // by hand: -5 at scale 100 gives "-", then "0", then the fraction of 5.
        string text = v < 0 && whole == 0 ? string("-") : string();
        text += signedDecimal64(whole);
        text += "." + scaledFraction(fraction, m_scale);
        // The text always holds a '.', so the loop stops there at the latest: "12.50" becomes
        // "12.5", and "12.00" loses its zeros and then the point to become "12".
        if (m_trim) {
            unsigned int n = text.length();
            while (text[n - 1] == '0')
                --n;
            if (text[n - 1] == '.')
                --n;
            text.resize(n);
        }
        return text;
    }
    void fromString(void* value, string const& text) override {
        int v;
        // Parses with flag true, where the filter grammar passes false; a failed parse leaves the
        // field unchanged.
        if (parseFixedPointCount(text, m_scale, true, v))
            write(value, v);
    }
    bool isValid(string const& text) override {
        int v;
        return parseFixedPointCount(text, m_scale, true, v) && v >= m_min && v <= m_max;
    }
    bool hasValue(void const* value) override { return read<int>(value) != 0; }
    void setDefault(void* value) override { write(value, 0); }
    string describe() override { return "fixed point decimal"; }
    bool less(void const* a, void const* b) override { return read<int>(a) < read<int>(b); }
    bool orderKey(void const* value, unsigned long long* key) override {
        *key = (unsigned int)read<int>(value) ^ 0x80000000u;
        return true;
    }

private:
    unsigned int m_scale;
    int m_min;
    int m_max;
    bool m_trim;
};

// Millions, thousands and units, each group after the first three digits.
string groupsOfThree(char const* sign, unsigned long long v) {
    // There are three ranges. Up to 999 prints plain. Up to 999999 prints the thousands and a
    // zero-padded group, so 1005 gives "1 005". Beyond that, the millions part goes through
    // decimal64 with no limit, so 1234567890123 gives "1234567 890 123". sign goes in front of the
    // first group.
    if (v <= 999)
        return formatText("%s%u", sign, static_cast<unsigned int>(v));
    if (v <= 999999)
        return formatText("%s%u %3.3u", sign, static_cast<unsigned int>(v / 1000),
                          static_cast<unsigned int>(v % 1000));
    return sign + decimal64(v / 1000000) +
           formatText(" %3.3u %3.3u", static_cast<unsigned int>(v / 1000 % 1000),
                      static_cast<unsigned int>(v % 1000));
}

// Display-only: readsText is false, isValid rejects every text, and fromString and setDefault
// leave the field alone. 0 counts as no value.
class DecimalConvertor : public IConvertor {
public:
    string toString(void const* value) override {
        return groupsOfThree("", read<unsigned int>(value));
    }
    void fromString(void*, string const&) override {}
    bool isValid(string const&) override { return false; }
    bool readsText() override { return false; }
    bool hasValue(void const* value) override { return read<unsigned int>(value) != 0; }
    void setDefault(void*) override {}
    string describe() override { return "decimal"; }
    bool less(void const* a, void const* b) override {
        return read<unsigned int>(a) < read<unsigned int>(b);
    }
    bool orderKey(void const* value, unsigned long long* key) override {
        *key = read<unsigned int>(value);
        return true;
    }
};

class BitrateNumberConvertor : public IConvertor {
public:
    string toString(void const* value) override {
        long long v = read<long long>(value);
        // Negating after the cast to unsigned keeps the most negative long long in range. Its
        // magnitude, 9223372036854775808, has no signed form, but 0 minus it as unsigned is
        // exactly that.
        unsigned long long magnitude =
            v < 0 ? 0 - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        return groupsOfThree(v < 0 ? "-" : "", magnitude);
    }
    void fromString(void*, string const&) override {}
    bool isValid(string const&) override { return false; }
    bool readsText() override { return false; }
    bool hasValue(void const* value) override { return read<long long>(value) != 0; }
    void setDefault(void*) override {}
    string describe() override { return "bitrate"; }
    bool less(void const* a, void const* b) override {
        return read<long long>(a) < read<long long>(b);
    }
    bool orderKey(void const* value, unsigned long long* key) override {
        *key = (unsigned long long)read<long long>(value) ^ 0x8000000000000000ull;
        return true;
    }
};

} // namespace

// For example, integerConvertor(1, 10, 0, 0x7FFFFFFF) gives a convertor whose setDefault writes 1
// and whose 0 means not set.
IConvertor* integerConvertor(int min, int max, int optval, int def) {
    return new IntegerConvertor(min, max, optval, def);
}

IConvertor* radixNumberConvertor(unsigned int radix, unsigned int min, unsigned int max,
                                 unsigned int optval, unsigned int def) {
    return new RadixNumberConvertor(radix, min, max, optval, def);
}

IConvertor* numberConvertor(unsigned int min, unsigned int max) {
    return new NumberConvertor(min, max);
}

IConvertor* bigNumberConvertor(unsigned long long min, unsigned long long max) {
    return new BigNumberConvertor(min, max);
}

// The overload with a none value picks the plain-digit kind; the two-bound overload keeps 0 as
// none and reads short forms.
IConvertor* bigNumberConvertor(unsigned long long min, unsigned long long max,
                               unsigned long long none) {
    return new BigNumberWithNoneConvertor(min, max, none);
}

// The constructor stores a scale of 0 as 1.
IConvertor* fixedPointConvertor(unsigned int scale, int min, int max, bool trim) {
    return new FixedPointConvertor(scale, min, max, trim);
}

IConvertor* decimalConvertor() {
    return new DecimalConvertor();
}

IConvertor* bitrateNumberConvertor() {
    return new BitrateNumberConvertor();
}
