// The size and rate convertors (see size_convertors.h). Fractions are
// computed in integers, rounded half up, so every build prints the same.
#include "fields/size_convertors.h"

#include "fields/number_text.h"

namespace {

// n / 2^shift with one decimal, rounded half up, then the unit.
string tenthsText(unsigned long long n, unsigned int shift, char const* unit) {
    // Example: n 5000, shift 10: whole 4, rest 904, (9040+512)>>10 is 9, tenths 49, "4.9 KiB". A
    // rest rounding to 10 carries into whole: 5119 gives "5.0 KiB". shift must be at least 1.
    unsigned long long whole = n >> shift;
    unsigned long long rest = n & ((1ull << shift) - 1);
    unsigned long long tenths = whole * 10 + ((rest * 10 + (1ull << (shift - 1))) >> shift);
    return decimal64(tenths / 10) +
           formatText(".%u %s", static_cast<unsigned int>(tenths % 10), unit);
}

string bytesText(unsigned long long n) {
    // Each unit takes over above 4999 of the one below, so a whole part of up to 4999 can show.
    if (n <= 4999)
        return formatText("%u B", static_cast<unsigned int>(n));
    if (n <= 4999999)
        return tenthsText(n, 10, "KiB");
    if (n <= 4999999999ull)
        return tenthsText(n, 20, "MiB");
    return tenthsText(n, 30, "GiB");
}

string kibibytesText(unsigned int k) {
    // k is already in KiB, so shift 10 gives MiB and shift 20 gives GiB.
    if (k <= 4999)
        return formatText("%u KiB", k);
    if (k <= 4999999)
        return tenthsText(k, 10, "MiB");
    return tenthsText(k, 20, "GiB");
}

// Whole units and the truncated tenths digit.
string rateText(unsigned long long b) {
    // Example: 2500 with unit 1000 gives 2 and (2500/100)%10 = 5, "2.5 kbps"; 2599 also prints
    // 2.5.
    if (b <= 1999)
        return formatText("%u bps", static_cast<unsigned int>(b));
    // The default covers every rate above 1999999999.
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

// value must be non-null and point to a T; no check is made.
template <class T> T read(void const* value) {
    return *static_cast<T const*>(value);
}

// What the five kinds share: no text, non-zero is a value, unsigned order.
template <class T> class DisplayOnlyConvertor : public IConvertor {
public:
    // Typed text is never valid and never stored, so these fields only display.
    void fromString(void*, string const&) override {}
    bool isValid(string const&) override { return false; }
    // Zero counts as no value.
    bool hasValue(void const* value) override { return read<T>(value) != 0; }
    void setDefault(void*) override {}
    bool less(void const* a, void const* b) override { return read<T>(a) < read<T>(b); }
};

class BytesConvertor : public DisplayOnlyConvertor<unsigned int> {
public:
    // Goes through the 32-bit bytesToString, which stops at MiB.
    string toString(void const* value) override { return bytesToString(read<unsigned int>(value)); }
    string describe() override { return "bytes"; }
};

class KibibytesConvertor : public DisplayOnlyConvertor<unsigned int> {
public:
    string toString(void const* value) override { return kibibytesText(read<unsigned int>(value)); }
    string describe() override { return "bytes"; }
};

class BigBytesConvertor : public DisplayOnlyConvertor<unsigned long long> {
public:
    string toString(void const* value) override {
        return bytesText(read<unsigned long long>(value));
    }
    string describe() override { return string(); }
};

class BitrateConvertor : public DisplayOnlyConvertor<unsigned int> {
public:
    string toString(void const* value) override { return rateText(read<unsigned int>(value)); }
    string describe() override { return "bitrate"; }
};

class BigBitrateConvertor : public DisplayOnlyConvertor<unsigned long long> {
public:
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

// Each factory returns a new convertor.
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
