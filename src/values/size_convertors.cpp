// The size and rate convertors (see size_convertors.h). Fractions are
// computed in integers, rounded half up, so every build prints the same.
#include "values/size_convertors.h"

#include "values/number_text.h"

namespace {

// n / 2^shift with one decimal, rounded half up, then the unit.
string tenthsText(unsigned long long n, unsigned int shift, char const* unit) {
    unsigned long long whole = n >> shift;
    unsigned long long rest = n & ((1ull << shift) - 1);
    unsigned long long tenths = whole * 10 + ((rest * 10 + (1ull << (shift - 1))) >> shift);
    return decimal64(tenths / 10) +
           formatText(".%u %s", static_cast<unsigned int>(tenths % 10), unit);
}

string bytesText(unsigned long long n) {
    if (n <= 4999)
        return formatText("%u B", static_cast<unsigned int>(n));
    if (n <= 4999999)
        return tenthsText(n, 10, "KiB");
    if (n <= 4999999999ull)
        return tenthsText(n, 20, "MiB");
    return tenthsText(n, 30, "GiB");
}

string kibibytesText(unsigned int k) {
    if (k <= 4999)
        return formatText("%u KiB", k);
    if (k <= 4999999)
        return tenthsText(k, 10, "MiB");
    return tenthsText(k, 20, "GiB");
}

// Whole units and the truncated tenths digit.
string rateText(unsigned long long b) {
    if (b <= 1999)
        return formatText("%u bps", static_cast<unsigned int>(b));
    unsigned long long unit = 1000000000ull;
    char const* name = "Gbps";
    if (b <= 1999999) {
        unit = 1000;
        name = "kbps";
    } else if (b <= 1999999999) {
        unit = 1000000;
        name = "Mbps";
    }
    return decimal64(b / unit) +
           formatText(".%u %s", static_cast<unsigned int>(b / (unit / 10) % 10), name);
}

template <class T> T read(void const* value) {
    return *static_cast<T const*>(value);
}

struct Unit {
    char const* name;
    unsigned long long factor;
};

Unit const BYTE_UNITS[] = {{"B", 1}, {"KiB", 1ull << 10}, {"MiB", 1ull << 20}, {"GiB", 1ull << 30}};
Unit const KIBIBYTE_UNITS[] = {{"KiB", 1}, {"MiB", 1ull << 10}, {"GiB", 1ull << 20}};
Unit const RATE_UNITS[] = {{"bps", 1}, {"kbps", 1000}, {"Mbps", 1000000}, {"Gbps", 1000000000}};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// A count in one of the units the kind prints: digits, an optional point
// and fraction digits, blanks, and a unit name (none means the first unit).
// The fraction is rounded to a whole count of the first unit.
bool parseWithUnit(string const& text, Unit const* units, unsigned int unitCount,
                   unsigned long long max, unsigned long long& value) {
    char const* p = text.c_str();
    char const* end = p + text.length();
    while (p < end && isBlank(*p))
        ++p;
    while (end > p && isBlank(end[-1]))
        --end;
    unsigned long long whole = 0, fraction = 0, fractionScale = 1;
    char const* digits = p;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        if (whole > (~0ull - 9) / 10)
            return false;
        whole = whole * 10 + static_cast<unsigned int>(*p - '0');
    }
    if (p == digits)
        return false;
    if (p < end && *p == '.') {
        ++p;
        for (; p < end && *p >= '0' && *p <= '9'; ++p)
            if (fractionScale < 1000000000ull) {
                fraction = fraction * 10 + static_cast<unsigned int>(*p - '0');
                fractionScale *= 10;
            }
    }
    while (p < end && isBlank(*p))
        ++p;
    string name(p, static_cast<unsigned int>(end - p));
    unsigned long long factor = 0;
    if (name.empty())
        factor = units[0].factor;
    for (unsigned int i = 0; i < unitCount && !factor; ++i)
        if (name == units[i].name)
            factor = units[i].factor;
    if (!factor || whole > max / factor)
        return false;
    unsigned long long scaled = whole * factor;
    unsigned long long part = (fraction * factor + fractionScale / 2) / fractionScale;
    if (part > max - scaled)
        return false;
    value = scaled + part;
    return true;
}

// What the five kinds share: the printed text reads back in any of the
// kind's units, non-zero is a value, unsigned order. A text that is the one
// the value prints leaves the value alone, so a rounded text that was not
// edited never changes the exact count.
template <class T> class SizeConvertor : public IConvertor {
public:
    SizeConvertor(Unit const* units, unsigned int unitCount) : m_units(units), m_count(unitCount) {}

    void fromString(void* value, string const& text) override {
        unsigned long long parsed = 0;
        if (text == toString(value) || !parse(text, parsed))
            return;
        *static_cast<T*>(value) = static_cast<T>(parsed);
    }
    bool isValid(string const& text) override {
        unsigned long long parsed = 0;
        return parse(text, parsed);
    }
    bool hasValue(void const* value) override { return read<T>(value) != 0; }
    void setDefault(void*) override {}
    bool less(void const* a, void const* b) override { return read<T>(a) < read<T>(b); }

private:
    // The largest value prints rounded up past itself ("4096.0 MiB"); that
    // text still reads back as the largest value.
    bool parse(string const& text, unsigned long long& value) {
        T const max = static_cast<T>(~0ull);
        if (parseWithUnit(text, m_units, m_count, max, value))
            return true;
        if (text != toString(&max))
            return false;
        value = max;
        return true;
    }

    Unit const* m_units;
    unsigned int m_count;
};

class BytesConvertor : public SizeConvertor<unsigned int> {
public:
    BytesConvertor()
        : SizeConvertor<unsigned int>(BYTE_UNITS, sizeof(BYTE_UNITS) / sizeof(BYTE_UNITS[0])) {}
    string toString(void const* value) override { return bytesToString(read<unsigned int>(value)); }
    string describe() override { return "bytes"; }
};

class KibibytesConvertor : public SizeConvertor<unsigned int> {
public:
    KibibytesConvertor()
        : SizeConvertor<unsigned int>(KIBIBYTE_UNITS,
                                      sizeof(KIBIBYTE_UNITS) / sizeof(KIBIBYTE_UNITS[0])) {}
    string toString(void const* value) override { return kibibytesText(read<unsigned int>(value)); }
    string describe() override { return "bytes"; }
};

class BigBytesConvertor : public SizeConvertor<unsigned long long> {
public:
    BigBytesConvertor()
        : SizeConvertor<unsigned long long>(BYTE_UNITS,
                                            sizeof(BYTE_UNITS) / sizeof(BYTE_UNITS[0])) {}
    string toString(void const* value) override {
        return bytesText(read<unsigned long long>(value));
    }
    string describe() override { return string(); }
};

class BitrateConvertor : public SizeConvertor<unsigned int> {
public:
    BitrateConvertor()
        : SizeConvertor<unsigned int>(RATE_UNITS, sizeof(RATE_UNITS) / sizeof(RATE_UNITS[0])) {}
    string toString(void const* value) override { return rateText(read<unsigned int>(value)); }
    string describe() override { return "bitrate"; }
};

class BigBitrateConvertor : public SizeConvertor<unsigned long long> {
public:
    BigBitrateConvertor()
        : SizeConvertor<unsigned long long>(RATE_UNITS,
                                            sizeof(RATE_UNITS) / sizeof(RATE_UNITS[0])) {}
    string toString(void const* value) override {
        return rateText(read<unsigned long long>(value));
    }
    string describe() override { return "bitrate"; }
};

} // namespace

// A 32-bit count never reaches the GiB step.
string bytesToString(unsigned int bytes) {
    return bytesText(bytes);
}

IConvertor* bytesConvertor() {
    return new BytesConvertor();
}
IConvertor* kibibytesConvertor() {
    return new KibibytesConvertor();
}
IConvertor* bigBytesConvertor() {
    return new BigBytesConvertor();
}
IConvertor* bitrateConvertor() {
    return new BitrateConvertor();
}
IConvertor* bigBitrateConvertor() {
    return new BigBitrateConvertor();
}
