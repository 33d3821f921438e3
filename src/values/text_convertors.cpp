// The text, password and hyperlink convertors (see text_convertors.h).
#include "values/text_convertors.h"

#include "base/address.h"
#include "values/hide_passwords.h"
#include "values/number_text.h"
#include "uik/enumeration.h"

namespace {

// Both sentinels are the all-ones 32-bit value. As a maximum length it lets every length pass
// isValid and drops the maximum from describe. As an entry number it marks a hyperlink with no
// entry, so hasValue is false.
const unsigned int NO_LIMIT = 0xFFFFFFFFu;
const unsigned int NO_ENTRY = 0xFFFFFFFFu;

// Every text kind's value is a string. It is read in place, and the reference lives only as long
// as the value does.
string const& textOf(void const* value) {
    return *static_cast<string const*>(value);
}

// Three-way comparison of byte runs as signed characters, the shorter run
// first when one is a prefix of the other (the order of string::compare).
int compareBytes(char const* a, unsigned int na, char const* b, unsigned int nb) {
    // The bytes are compared over the common length first. Only when that part is equal do the
    // lengths decide.
    unsigned int n = na < nb ? na : nb;
    for (unsigned int i = 0; i < n; ++i) {
        signed char ca = static_cast<signed char>(a[i]);
        signed char cb = static_cast<signed char>(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // Equal up to the shorter length, so the lengths decide: "ab" against "abc" gives -1, and
    // equal lengths give 0.
    return na < nb ? -1 : na > nb ? 1 : 0;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Returns the index of the first decimal digit, or the length of s when it has none.
unsigned int firstDigit(string const& s) {
    unsigned int i = 0;
    while (i < s.length() && !isDigit(s[i]))
        ++i;
    return i;
}

// Returns one past the last digit of the run starting at i, or i itself when s[i] is not a digit.
unsigned int digitRunEnd(string const& s, unsigned int i) {
    while (i < s.length() && isDigit(s[i]))
        ++i;
    return i;
}

// Compares two runs of decimal digits by their value, however long.
int compareNumbers(char const* a, unsigned int na, char const* b, unsigned int nb) {
    // Leading zeros are dropped but the last digit is kept, so "007" and "7" compare equal and
    // "000" becomes "0".
    while (na > 1 && *a == '0')
        ++a, --na;
    while (nb > 1 && *b == '0')
        ++b, --nb;
    // Without leading zeros the longer run is the larger number ("10" beats "9"), so no conversion
    // is needed and runs of any length cannot overflow. Runs of equal length order like their
    // digits, so a byte comparison finishes the job.
    if (na != nb)
        return na < nb ? -1 : 1;
    return compareBytes(a, na, b, nb);
}

// An IPv6 address, or else a dotted IPv4 address in its IPv4-mapped form.
bool parseAddress(string const& text, IP6Address& address, bool& isV4) {
    // IPv6 is tried first. isV4 tells the caller which form parsed, and addressCategory uses it to
    // pick /24 grouping.
    IP6Address v6;
    if (v6.parse(text.c_str(), text.length())) {
        address = v6;
        isV4 = false;
        return true;
    }
    IPAddress v4;
    if (v4.parse(text.c_str(), text.length())) {
        address = IP6Address(v4.addr);
        isV4 = true;
        return true;
    }
    return false;
}

// Empty text is category 0. ASCII lower-case letters fold to upper case, so "eth1" and "Eth2"
// share a category. Any other first byte is its own category, from 0 to 255.
unsigned int firstLetterCategory(string const& text) {
    if (text.empty())
        return 0;
    unsigned char c = static_cast<unsigned char>(text[0]);
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

string firstLetterName(string const& text) {
    if (text.empty())
        return string();
    return string(1, static_cast<char>(firstLetterCategory(text)));
}

enum TextOrder { NATURAL_ORDER, VERSION_ORDER, ADDRESS_ORDER };

// One class serves free text, passwords (built with a hide notifier), version-ordered texts and
// address-ordered texts. m_order picks the comparison, and together with m_perValue it picks the
// grouping.
class TextConvertor : public IConvertor {
public:
    TextConvertor(unsigned int minLen, unsigned int maxLen, bool perValue, TextOrder order,
                  Notifier* hideNotifier)
        : m_minLen(minLen), m_maxLen(maxLen), m_perValue(perValue), m_counter(0), m_order(order),
          m_hideNotifier(hideNotifier) {}

    string toString(void const* value) override {
        string const& text = textOf(value);
        // The asterisks keep the length. category and categoryName go through toString, so while
        // passwords are hidden every non-empty password falls in the '*' category.
        if (isPassword() && hidePasswords())
            return string(text.length(), '*');
        return text;
    }
    // The text is stored as is, without the length check; only isValid applies the limits.
    void fromString(void* value, string const& text) override {
        *static_cast<string*>(value) = text;
    }
    bool isValid(string const& text) override {
        return text.length() >= m_minLen && text.length() <= m_maxLen;
    }
    bool hasValue(void const* value) override { return !textOf(value).empty(); }
    void setDefault(void* value) override { static_cast<string*>(value)->clear(); }
    // A minimum of 0 and a maximum of NO_LIMIT count as unset, and the wording names only the
    // limits that are set.
    string describe() override {
        bool hasMin = m_minLen != 0;
        bool hasMax = m_maxLen != NO_LIMIT;
        if (hasMin && hasMax)
            return formatText("text with at least %u and maximum %u symbols", m_minLen, m_maxLen);
        if (hasMax)
            return formatText("text with maximum %u symbols", m_maxLen);
        if (hasMin)
            return formatText("text with at least %u symbols", m_minLen);
        return "text";
    }
    // This is null for every kind except the password kind.
    Notifier* getNotifier() override { return m_hideNotifier; }
    bool less(void const* a, void const* b) override {
        switch (m_order) {
        case VERSION_ORDER:
            return versionNumber(textOf(a)) < versionNumber(textOf(b));
        case ADDRESS_ORDER:
            return addressLess(textOf(a), textOf(b));
        default:
            return naturalLess(textOf(a), textOf(b));
        }
    }
    unsigned int category(void const* value) override {
        string shown = toString(value);
        // Per-value numbering depends on the order of calls. The counter advances whenever the
        // shown text differs from the previous call's, so "a","a","b","a" get 1,1,2,3. Equal
        // values share a number only when they come one after another, as in a sorted list.
        if (m_perValue) {
            if (shown != m_lastText) {
                m_lastText = shown;
                ++m_counter;
            }
            return m_counter;
        }
        // The address kind groups by network; the other kinds group by the first letter.
        if (m_order == ADDRESS_ORDER)
            return addressCategory(shown, nullptr);
        return firstLetterCategory(shown);
    }
    string categoryName(void const* value) override {
        string shown = toString(value);
        if (m_perValue)
            return shown;
        if (m_order == ADDRESS_ORDER) {
            string name;
            addressCategory(shown, &name);
            return name;
        }
        return firstLetterName(shown);
    }

private:
    // A convertor is the password kind exactly when it holds a hide notifier.
    bool isPassword() const { return m_hideNotifier.get() != nullptr; }

    static bool addressLess(string const& a, string const& b) {
        IP6Address addressA, addressB;
        bool v4;
        // Address order applies only when both texts parse and the addresses differ. IPv4 texts
        // compare in their mapped form alongside IPv6 ones. The same address typed two ways, or
        // any text that does not parse, falls back to plain text order.
        if (parseAddress(a, addressA, v4) && parseAddress(b, addressB, v4) && addressA != addressB)
            return addressA < addressB;
        return a.compare(b) < 0;
    }

    // The /24 network of an IPv4 address, the first 32 bits of an IPv6
    // address, else the first letter.
    static unsigned int addressCategory(string const& text, string* name) {
        IP6Address address;
        bool v4;
        // Empty and non-address texts are grouped like other texts, by first letter.
        if (text.empty() || !parseAddress(text, address, v4)) {
            if (name)
                *name = firstLetterName(text);
            return firstLetterCategory(text);
        }
        if (v4) {
            unsigned int network = IPAddress(address.v4()).hostOrder() & 0xFFFFFF00u;
            if (name)
                *name = IPAddress::fromHostOrder(network).toString();
            return network;
        }
        if (name) {
            IP6Address network = address;
            network.clearHostBits(32);
            *name = network.toString(false);
        }
        // For IPv6 the category is the first four bytes read big-endian, which is the 32-bit
        // prefix named above.
        return static_cast<unsigned int>(address.bytes[0]) << 24 |
               static_cast<unsigned int>(address.bytes[1]) << 16 |
               static_cast<unsigned int>(address.bytes[2]) << 8 | address.bytes[3];
    }

    unsigned int m_minLen;
    unsigned int m_maxLen;
    bool m_perValue;
    // m_lastText and m_counter carry state from one category call to the next on this convertor:
    // the last shown text, and how many runs of equal texts have been seen.
    string m_lastText;
    unsigned int m_counter;
    TextOrder m_order;
    Reference<Notifier> m_hideNotifier;
};

class HyperlinkConvertor : public IConvertor {
public:
    explicit HyperlinkConvertor(IEnum* names) : m_names(names) {}

    // Prints "unknown" when there are no names or the entry has no name. m_names may be null.
    string toString(void const* value) override {
        string name;
        if (m_names && m_names->getName(entry(value), &name))
            return name;
        return "unknown";
    }
    // Read-only: fromString ignores the text and isValid rejects every text.
    void fromString(void*, string const&) override {}
    bool isValid(string const&) override { return false; }
    bool hasValue(void const* value) override { return entry(value) != NO_ENTRY; }
    void setDefault(void* value) override { *static_cast<unsigned int*>(value) = NO_ENTRY; }
    string describe() override { return "hyperlink"; }
    bool less(void const* a, void const* b) override { return entry(a) < entry(b); }
    // Rows group by entry number.
    unsigned int category(void const* value) override { return entry(value); }

private:
    static unsigned int entry(void const* value) {
        return *static_cast<unsigned int const*>(value);
    }

    IEnum* m_names;
};

} // namespace

bool naturalLess(string const& a, string const& b) {
    unsigned int n = firstDigit(a);
    // Example: "ether2" and "ether10" both have their first digit at 5, the prefixes "ether" are
    // equal, and 2 < 10, so the result is true. If a has no digit the branch is skipped.
    if (n < a.length() && firstDigit(b) == n) {
        int prefix = compareBytes(a.c_str(), n, b.c_str(), n);
        if (prefix != 0)
            return prefix < 0;
        unsigned int endA = digitRunEnd(a, n);
        unsigned int endB = digitRunEnd(b, n);
        int number = compareNumbers(a.c_str() + n, endA - n, b.c_str() + n, endB - n);
        if (number != 0)
            return number < 0;
        // The numbers are equal, as with "01" and "1", so the tails after the digit runs decide,
        // byte by byte as signed characters.
        return compareBytes(a.c_str() + endA, a.length() - endA, b.c_str() + endB,
                            b.length() - endB) < 0;
    }
    return a.compare(b) < 0;
}

IConvertor* textConvertor(unsigned int minLen, unsigned int maxLen, bool perValue) {
    // Natural order and no notifier, so this kind is never masked.
    return new TextConvertor(minLen, maxLen, perValue, NATURAL_ORDER, nullptr);
}

IConvertor* passwordConvertor(unsigned int minLen, unsigned int maxLen) {
    // The hide-passwords event is the notifier that makes this the password kind; it groups by
    // first letter, not per value.
    return new TextConvertor(minLen, maxLen, false, NATURAL_ORDER, getHidePasswordsEvent());
}

IConvertor* categoryTextConvertor() {
    // No length limits. Version order, with one category per run of equal values.
    return new TextConvertor(0, NO_LIMIT, true, VERSION_ORDER, nullptr);
}

IConvertor* addressTextConvertor() {
    // No length limits. Address order, grouped by network.
    return new TextConvertor(0, NO_LIMIT, false, ADDRESS_ORDER, nullptr);
}

IConvertor* hyperlinkConvertor(IEnum* names) {
    return new HyperlinkConvertor(names);
}
