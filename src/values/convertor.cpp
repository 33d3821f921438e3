// The convertor interface's shared behaviour and the free helpers that
// several convertor kinds use.
#include "values/convertor.h"

#include "values/number_text.h"
#include "uik/notifier.h"

#include <ctype.h>

// Only CONVERTOR_ID is answered here; a convertor that offers more interfaces overrides this.
void* IConvertor::cast(unsigned int id) {
    return id == CONVERTOR_ID ? this : nullptr;
}

bool IConvertor::isNone(void const*) {
    return false;
}

string IConvertor::hint(string const&) {
    return string();
}

// A kind without a separate "none" value is reset to its default instead.
void IConvertor::setNone(void* value) {
    setDefault(value);
}

Notifier* IConvertor::getNotifier() {
    return nullptr;
}

// False means the kind offers no numeric order key.
bool IConvertor::orderKey(void const*, unsigned long long*) {
    return false;
}

unsigned int IConvertor::category(void const*) {
    return NO_CATEGORY;
}

// The category name defaults to the value's shown text.
string IConvertor::categoryName(void const* value) {
    return toString(value);
}

int IConvertor::textStyle(void const*) {
    return 0;
}

// Orders by first, and by second only on a tie.
bool numPairLess(NumberPair* a, NumberPair* b) {
    if (a->first != b->first)
        return a->first < b->first;
    return a->second < b->second;
}

string number2string(unsigned int value, unsigned int radix) {
    radix = usableRadix(radix);
    if (radix == 10)
        return formatText("%u", value);
    if (radix == 16)
        return formatText("%x", value);
    // Digits are written from the end of the buffer. Thirty-three chars hold the 32 digits of base
    // 2. The do-while makes 0 give "0", and 10 in base 2 gives "1010".
    char digits[33];
    char* p = digits + sizeof digits;
    do {
        unsigned int digit = value % radix;
        *--p = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
        value /= radix;
    } while (value != 0);
    return string(p, digits + sizeof digits);
}

string integer2string(int value) {
    return formatText("%d", value);
}

string radixName(unsigned int radix) {
    switch (radix) {
    case 10:
        return "decimal";
    case 16:
        return "hexadecimal";
    case 2:
        return "binary";
    default:
        // Any other radix shows as a number followed by "base".
        return formatText("%d base", static_cast<int>(radix));
    }
}

namespace {

// prefix, whole units, a point, two digits of hundredths, the unit.
string hundredthsText(char const* prefix, unsigned long long hundredths, char const* unit) {
    return formatText("%s%u.%02u %s", prefix, static_cast<unsigned int>(hundredths / 100),
                      static_cast<unsigned int>(hundredths % 100), unit);
}

} // namespace

// Zero bytes give an empty text. Up to 2047 the size is shown in bytes, and up to 2097151 in kb,
// else in Mb. The product is taken in 64 bits so it cannot overflow. For 3000 bytes, (300000 +
// 512) / 1024 is 293, shown as "2.93 kb".
string sizeToString(char const* prefix, unsigned int bytes) {
    if (bytes == 0)
        return string();
    if (bytes <= 2047)
        return formatText("%s%u b", prefix, bytes);
    // Hundredths of the unit, rounded half up: bytes * 100 / 1024 + 0.5.
    unsigned long long scaled = static_cast<unsigned long long>(bytes) * 100;
    if (bytes <= 2097151)
        return hundredthsText(prefix, (scaled + 512) / 1024, "kb");
    return hundredthsText(prefix, (scaled + 524288) / 1048576, "Mb");
}

namespace {

// Reads a decimal number that saturates at the cap (so a field never spills
// into its neighbours); false when no digit follows.
bool readVersionField(char const*& p, char const* end, unsigned int cap, unsigned int& value) {
    unsigned long long v;
    bool overflow;
    // The overflow flag is ignored, so an oversized field reads as its cap.
    if (scanDigits(p, end, 10, cap, v, overflow) == 0)
        return false;
    value = static_cast<unsigned int>(v);
    return true;
}

bool startsWith(char const* p, char const* end, char const* word, unsigned int n) {
    return static_cast<unsigned int>(end - p) >= n && string(p, n) == word;
}

const unsigned int KIND_FINAL = 102;
const unsigned int TEST_BIT = 128;
const unsigned int PATCH_CAP = 127;

} // namespace

// Reads the text up to the first space as major.minor, an optional .patch, an optional word and an
// optional number. It packs these as major<<24 | minor<<16 | kind<<8 | patch, and returns 0 on any
// mismatch. "2.1.3" gives 0x02016603, and "1.0beta2" gives 0x01006202.
unsigned int versionNumber(string const& text) {
    char const* p = text.begin();
    unsigned int space = text.find(' ');
    char const* end = space == string::npos ? text.end() : text.begin() + space;

    unsigned int major, minor, patch = 0;
    if (!readVersionField(p, end, 255, major) || p == end || *p != '.')
        return 0;
    ++p;
    if (!readVersionField(p, end, 255, minor))
        return 0;
    bool hasPatch = false;
    if (p != end && *p == '.') {
        ++p;
        if (!readVersionField(p, end, PATCH_CAP, patch))
            return 0;
        hasPatch = true;
    }

    unsigned int kind = KIND_FINAL;
    bool test = false;
    if (p != end) {
        static const struct {
            char const* word;
            unsigned int length;
            unsigned int kind;
        } words[] = {
            {"alpha", 5, 97}, {"beta", 4, 98}, {"rc", 2, 99}, {"final", 5, 102}, {"test", 4, 102}};
        unsigned int i = 0;
        while (i < sizeof words / sizeof words[0] &&
               !startsWith(p, end, words[i].word, words[i].length))
            ++i;
        if (i == sizeof words / sizeof words[0])
            return 0;
        kind = words[i].kind;
        // "test" keeps the final kind but sets TEST_BIT in the patch. Patches are capped at 127,
        // so the bit never mixes with a patch number.
        test = i == 4;
        p += words[i].length;
        if (test)
            patch |= TEST_BIT;
    }
    if (p != end) {
        // A trailing number stands in for the patch of a pre-release.
        if (test || (hasPatch && patch != 0))
            return 0;
        unsigned int number;
        if (!readVersionField(p, end, PATCH_CAP, number) || p != end)
            return 0;
        patch = (patch & TEST_BIT) | number;
    }
    return major << 24 | minor << 16 | kind << 8 | patch;
}

string lowerCopy(string const& text) {
    string copy(text);
    for (unsigned int i = 0; i < copy.length(); ++i)
        copy[i] = static_cast<char>(tolower(static_cast<unsigned char>(copy[i])));
    return copy;
}

namespace {

// Forwards its listeners to two notifiers; events reach the listeners from
// the parts directly, so it fires nothing of its own.
class CombinedNotifier : public Notifier {
public:
    CombinedNotifier(Notifier* a, Notifier* b) : m_a(a), m_b(b) {}
    // A listener is added to both parts, so an event from either part reaches it directly.
    void add(EventListener* listener) override {
        m_a->add(listener);
        m_b->add(listener);
    }
    void remove(EventListener* listener) override {
        m_a->remove(listener);
        m_b->remove(listener);
    }
    void notify(IBase*) override {}

private:
    Reference<Notifier> m_a;
    Reference<Notifier> m_b;
};

} // namespace

// When one side is null the other is returned as it is, with no new object, and two nulls give
// null.
Notifier* combineNotifiers(Notifier* a, Notifier* b) {
    if (!a)
        return b;
    if (!b)
        return a;
    return new CombinedNotifier(a, b);
}
