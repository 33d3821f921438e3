// The address, network, MAC and AS convertors (see address_convertors.h).
#include "values/address_convertors.h"

#include "values/address_text.h"
#include "values/enum_convertors.h"
#include "values/notifier_join.h"
#include "values/number_text.h"
#include "uik/enumeration.h"

#include <string.h>

namespace {

const unsigned int ALL_ONES = 0xFFFFFFFFu;
// Marks an AddressRecord without a %-entry; toString and hasValue compare percent against it.
const unsigned int NO_PERCENT = 0xFFFFFFFFu;

template <class T> T const& as(void const* value) {
    return *static_cast<T const*>(value);
}
template <class T> T& as(void* value) {
    return *static_cast<T*>(value);
}

bool hostLess(unsigned int a, unsigned int b) {
    // Values are kept in network byte order, so they are compared through hostOrder to sort with
    // the first dotted byte as the most significant.
    return hostOrder(a) < hostOrder(b);
}

// The prefix length of a contiguous mask; other masks print dotted, so that
// every mask the grammar accepts reads back from its text.
string maskText(unsigned int mask) {
    int length = lengthOfMask(hostOrder(mask));
    return length >= 0 ? integer2string(length) : ipv4Text(mask);
}

bool parseMask(string const& text, unsigned int& mask) {
    unsigned int length;
    if (parsePrefixLength(text.begin(), text.end(), 32, length)) {
        mask = networkOrder(maskOfLength(length));
        return true;
    }
    return parseIPv4(text.begin(), text.end(), mask);
}

class IPAddressConvertor : public IConvertor {
public:
    explicit IPAddressConvertor(bool allowZero) : m_allowZero(allowZero) {}

    string toString(void const* value) override { return ipv4Text(as<unsigned int>(value)); }
    void fromString(void* value, string const& text) override {
        unsigned int address;
        // Bad text leaves the value unchanged; isValid is the check callers use first, and most
        // convertors below follow the same pattern.
        if (parseIPv4(text.begin(), text.end(), address))
            as<unsigned int>(value) = address;
    }
    bool isValid(string const& text) override {
        unsigned int address;
        // Zero passes the grammar and is rejected only when allowZero is false; hasValue treats 0
        // as having no value.
        return parseIPv4(text.begin(), text.end(), address) && (m_allowZero || address != 0);
    }
    bool hasValue(void const* value) override { return as<unsigned int>(value) != 0; }
    void setDefault(void* value) override { as<unsigned int>(value) = 0; }
    string describe() override { return m_allowZero ? "ip address" : "non zero ip address"; }
    bool less(void const* a, void const* b) override {
        return hostLess(as<unsigned int>(a), as<unsigned int>(b));
    }

private:
    bool m_allowZero;
};

// An IPv6 address, or else an IPv4 address taken IPv4-mapped.
bool parseIP6OrV4(string const& text, IP6Address& address) {
    // Both parses go into locals, so address is written only on success.
    IP6Address a;
    if (a.parse(text.c_str(), text.length())) {
        address = a;
        return true;
    }
    IPAddress v4;
    if (!v4.parse(text.c_str(), text.length()))
        return false;
    address = IP6Address(v4.addr);
    return true;
}

class IPv6AddressConvertor : public IConvertor {
public:
    IPv6AddressConvertor(bool allowZero, bool showV4) : m_allowZero(allowZero), m_showV4(showV4) {}

    string toString(void const* value) override { return as<IP6Address>(value).toString(m_showV4); }
    void fromString(void* value, string const& text) override {
        parseIP6OrV4(text, as<IP6Address>(value));
    }
    bool isValid(string const& text) override {
        IP6Address a;
        return parseIP6OrV4(text, a) && (m_allowZero || !a.isUnspecified());
    }
    bool hasValue(void const* value) override { return !as<IP6Address>(value).isUnspecified(); }
    void setDefault(void* value) override { as<IP6Address>(value) = IP6Address(); }
    string describe() override { return m_allowZero ? "ipv6 address" : "non zero ipv6 address"; }
    bool less(void const* a, void const* b) override {
        return as<IP6Address>(a) < as<IP6Address>(b);
    }

private:
    bool m_allowZero;
    bool m_showV4;
};

class NetmaskConvertor : public IConvertor {
public:
    explicit NetmaskConvertor(bool allowZero) : m_allowZero(allowZero) {}

    string toString(void const* value) override { return maskText(as<unsigned int>(value)); }
    void fromString(void* value, string const& text) override {
        unsigned int mask;
        if (parseMask(text, mask))
            as<unsigned int>(value) = mask;
    }
    bool isValid(string const& text) override {
        unsigned int mask;
        return parseMask(text, mask) && (m_allowZero || mask != 0);
    }
    bool hasValue(void const* value) override { return as<unsigned int>(value) != 0; }
    void setDefault(void* value) override { as<unsigned int>(value) = 0; }
    string describe() override { return "netmask"; }
    bool less(void const* a, void const* b) override {
        return hostLess(as<unsigned int>(a), as<unsigned int>(b));
    }

private:
    bool m_allowZero;
};

class NetworkAddressConvertor : public IConvertor {
public:
    NetworkAddressConvertor(bool allowZero, bool strict)
        : m_allowZero(allowZero), m_strict(strict) {}

    string toString(void const* value) override {
        IPv4Network const& n = as<IPv4Network>(value);
        string text = ipv4Text(n.address);
        // A mask of all ones prints as the bare address; any other mask gets a suffix through
        // maskText, either a length or a dotted mask.
        if (n.mask != ALL_ONES)
            text += "/" + maskText(n.mask);
        return text;
    }
    void fromString(void* value, string const& text) override {
        IPv4Network n;
        if (parseIPv4Network(text.begin(), text.end(), n.address, n.mask))
            as<IPv4Network>(value) = n;
    }
    bool isValid(string const& text) override {
        IPv4Network n;
        if (!parseIPv4Network(text.begin(), text.end(), n.address, n.mask))
            return false;
        if (m_strict && (n.address & ~n.mask) != 0)
            return false;
        return m_allowZero || n.address != 0;
    }
    // The network's first and last address.
    string hint(string const& text) override {
        IPv4Network n;
        if (!parseIPv4Network(text.begin(), text.end(), n.address, n.mask) || n.mask == ALL_ONES)
            return string();
        return ipv4Text(n.address & n.mask) + " - " + ipv4Text(n.address | ~n.mask);
    }
    bool hasValue(void const* value) override {
        return as<IPv4Network>(value).address != 0 || as<IPv4Network>(value).mask != 0;
    }
    void setDefault(void* value) override { as<IPv4Network>(value) = IPv4Network{0, 0}; }
    string describe() override { return "network address"; }
    bool less(void const* a, void const* b) override {
        IPv4Network const& x = as<IPv4Network>(a);
        IPv4Network const& y = as<IPv4Network>(b);
        // Sorting is by address, then by mask, both in host order.
        if (x.address != y.address)
            return hostLess(x.address, y.address);
        return hostLess(x.mask, y.mask);
    }

private:
    bool m_allowZero;
    bool m_strict;
};

class IPv6NetworkConvertor : public IConvertor {
public:
    IPv6NetworkConvertor(bool allowZero, bool strict) : m_allowZero(allowZero), m_strict(strict) {}

    string toString(void const* value) override { return as<Network6>(value).toString(false); }
    void fromString(void* value, string const& text) override {
        Network6 n;
        if (n.parse(text))
            as<Network6>(value) = n;
    }
    bool isValid(string const& text) override {
        Network6 n;
        if (!n.parse(text))
            return false;
        // Strict mode clears the host bits and compares, so 2001:db8::1/64 fails.
        if (m_strict) {
            IP6Address network = n.address;
            network.clearHostBits(n.length);
            if (network != n.address)
                return false;
        }
        return m_allowZero || !n.address.isUnspecified();
    }
    // The first and last address on two lines.
    string hint(string const& text) override {
        Network6 n;
        // A /128 is a single address, so it gets no range.
        if (!n.parse(text) || n.length >= 128)
            return string();
        IP6Address first = n.address;
        first.clearHostBits(n.length);
        IP6Address mask = IP6Address::makeMask(n.length);
        IP6Address last = first;
        // The last address is the first with every host bit set: each byte is ORed with the
        // complement of the prefix mask. For example, with /120 the last byte becomes 0xFF.
        for (unsigned int i = 0; i < 16; ++i)
            last.bytes[i] = static_cast<unsigned char>(first.bytes[i] | ~mask.bytes[i]);
        return first.toString(false) + "\n" + last.toString(false);
    }
    bool hasValue(void const* value) override {
        return !as<Network6>(value).address.isUnspecified() || as<Network6>(value).length != 0;
    }
    void setDefault(void* value) override { as<Network6>(value) = Network6(); }
    string describe() override { return "ipv6 network address"; }
    bool less(void const* a, void const* b) override {
        Network6 const& x = as<Network6>(a);
        Network6 const& y = as<Network6>(b);
        if (x.address != y.address)
            return x.address < y.address;
        return x.length < y.length;
    }

private:
    bool m_allowZero;
    bool m_strict;
};

// "a.b.c.d" for one address, the network when the range is exactly one,
// else "first-last".
string rangeText(IPv4Range const& range) {
    if (range.first == range.last)
        return ipv4Text(range.first);
    unsigned int first = hostOrder(range.first);
    unsigned int last = hostOrder(range.last);
    for (unsigned int k = 1; k <= 32; ++k) {
        // 1u << 32 would overflow the 32-bit shift, so k = 32 uses all ones directly; that case is
        // reached only when first is 0.
        unsigned int hostBits = k == 32 ? ALL_ONES : (1u << k) - 1;
        if (first & hostBits)
            break;
        if ((first | hostBits) == last)
            return ipv4Text(range.first) + "/" + integer2string(static_cast<int>(32 - k));
    }
    return ipv4Text(range.first) + "-" + ipv4Text(range.last);
}

class IPAddressRangeConvertor : public IConvertor {
public:
    string toString(void const* value) override { return rangeText(as<IPv4Range>(value)); }
    void fromString(void* value, string const& text) override {
        IPv4Range r;
        if (parseIPv4Range(text, r.first, r.last))
            as<IPv4Range>(value) = r;
    }
    bool isValid(string const& text) override {
        IPv4Range r;
        return parseIPv4Range(text, r.first, r.last);
    }
    bool hasValue(void const* value) override {
        return as<IPv4Range>(value).first != 0 || as<IPv4Range>(value).last != 0;
    }
    void setDefault(void* value) override { as<IPv4Range>(value) = IPv4Range{0, 0}; }
    string describe() override { return "ip address range"; }
    bool less(void const* a, void const* b) override {
        IPv4Range const& x = as<IPv4Range>(a);
        IPv4Range const& y = as<IPv4Range>(b);
        if (x.first != y.first)
            return hostLess(x.first, y.first);
        return hostLess(x.last, y.last);
    }
};

class NetworkFlowConvertor : public IConvertor {
public:
    string toString(void const* value) override {
        NetworkFlow const& f = as<NetworkFlow>(value);
        string text = ipv4Text(f.address);
        // Port 0 prints as the bare address.
        if (f.port != 0)
            text += formatText(":%u", f.port);
        return text;
    }
    // fromString does nothing and isValid rejects every text, so flows can only be shown, not
    // typed in.
    void fromString(void*, string const&) override {}
    bool isValid(string const&) override { return false; }
    bool hasValue(void const* value) override {
        return as<NetworkFlow>(value).address != 0 || as<NetworkFlow>(value).port != 0;
    }
    void setDefault(void*) override {}
    string describe() override { return "network flow"; }
    bool less(void const* a, void const* b) override {
        NetworkFlow const& x = as<NetworkFlow>(a);
        NetworkFlow const& y = as<NetworkFlow>(b);
        if (x.address != y.address)
            return hostLess(x.address, y.address);
        // Addresses are compared in host order and ports as stored.
        return x.port < y.port;
    }
};

typedef vector<unsigned char> Bytes;

bool isSixBytes(Bytes const& b) {
    return b.size() == 6;
}

bool anyNonZero(Bytes const& b) {
    for (unsigned int i = 0; i < b.size(); ++i)
        if (b[i])
            return true;
    return false;
}

// Exactly six bytes; the empty text is six zero bytes.
bool parseMAC(string const& text, Bytes& bytes) {
    Bytes b;
    if (!parseMACBytes(text, 6, b))
        return false;
    // An empty parse result becomes six zero bytes, so "" is a zero MAC, which isValid then
    // rejects unless allowZero is set.
    if (b.empty())
        b = Bytes(6);
    if (!isSixBytes(b))
        return false;
    bytes = b;
    return true;
}

// Values that do not hold six bytes come first and are equal.
bool macLess(Bytes const& a, Bytes const& b) {
    if (!isSixBytes(a) || !isSixBytes(b))
        return !isSixBytes(a) && isSixBytes(b);
    return memcmp(a.begin(), b.begin(), 6) < 0;
}

// By the first three bytes (the vendor part).
unsigned int macCategory(Bytes const& b) {
    // For example, a MAC starting 00:1A:2B gives 0x001A2B. Malformed values give 0, the same
    // category as vendor 00:00:00.
    return isSixBytes(b) ? static_cast<unsigned int>(b[0] << 16 | b[1] << 8) + b[2] : 0;
}

string macCategoryName(Bytes const& b) {
    return isSixBytes(b) ? formatText("%2.2X:%2.2X:%2.2X...", b[0], b[1], b[2]) : string();
}

class MACAddressConvertor : public IConvertor {
public:
    explicit MACAddressConvertor(bool allowZero) : m_allowZero(allowZero) {}

    string toString(void const* value) override { return macText(as<Bytes>(value)); }
    void fromString(void* value, string const& text) override { parseMAC(text, as<Bytes>(value)); }
    bool isValid(string const& text) override {
        Bytes b;
        return parseMAC(text, b) && (m_allowZero || anyNonZero(b));
    }
    bool hasValue(void const* value) override { return anyNonZero(as<Bytes>(value)); }
    // The default is six zero bytes, which hasValue reports as empty.
    void setDefault(void* value) override { as<Bytes>(value) = Bytes(6); }
    string describe() override { return "MAC address"; }
    bool less(void const* a, void const* b) override { return macLess(as<Bytes>(a), as<Bytes>(b)); }
    unsigned int category(void const* value) override { return macCategory(as<Bytes>(value)); }
    string categoryName(void const* value) override { return macCategoryName(as<Bytes>(value)); }

private:
    bool m_allowZero;
};

// The mask a lone address implies: none for the zero address, else all ones.
Bytes impliedMask(Bytes const& address) {
    // For example, any non-zero address implies ff:ff:ff:ff:ff:ff, and the all-zero address
    // implies six zero bytes.
    return Bytes(6, anyNonZero(address) ? 0xFF : 0);
}

bool sameBytes(Bytes const& a, Bytes const& b) {
    // Empty vectors are equal without calling memcmp on their begin pointers.
    return a.size() == b.size() && (a.empty() || memcmp(a.begin(), b.begin(), a.size()) == 0);
}

bool parseMACAndMask(string const& text, MACAndMask& value) {
    unsigned int slash = text.find('/');
    MACAndMask v;
    if (slash == string::npos) {
        if (!parseMAC(text, v.address))
            return false;
        v.mask = impliedMask(v.address);
    } else {
        // A trailing slash is rejected on its own, because parseMAC would otherwise accept the
        // empty mask as six zero bytes.
        if (slash + 1 == text.length() || !parseMAC(text.substr(0, slash), v.address) ||
            !parseMAC(text.substr(slash + 1), v.mask))
            return false;
    }
    value = v;
    return true;
}

class MACAddressMaskConvertor : public IConvertor {
public:
    string toString(void const* value) override {
        MACAndMask const& v = as<MACAndMask>(value);
        string text = macText(v.address);
        // The mask is printed only when it differs from the implied mask, so "addr" and
        // "addr/ff:ff:ff:ff:ff:ff" print alike and read back to the same value.
        if (isSixBytes(v.address) && !sameBytes(v.mask, impliedMask(v.address)))
            text += "/" + macText(v.mask);
        return text;
    }
    void fromString(void* value, string const& text) override {
        parseMACAndMask(text, as<MACAndMask>(value));
    }
    bool isValid(string const& text) override {
        MACAndMask v;
        return parseMACAndMask(text, v);
    }
    bool hasValue(void const* value) override {
        return anyNonZero(as<MACAndMask>(value).address) || anyNonZero(as<MACAndMask>(value).mask);
    }
    void setDefault(void* value) override {
        as<MACAndMask>(value).address = Bytes(6);
        as<MACAndMask>(value).mask = Bytes(6);
    }
    string describe() override { return "MAC address/mask"; }
    bool less(void const* a, void const* b) override {
        // Sorting looks at the address alone; masks are ignored.
        return macLess(as<MACAndMask>(a).address, as<MACAndMask>(b).address);
    }
    unsigned int category(void const* value) override {
        return macCategory(as<MACAndMask>(value).address);
    }
    string categoryName(void const* value) override {
        return macCategoryName(as<MACAndMask>(value).address);
    }
};

// Plain decimal digits filling the piece, within 32 bits and at most max.
bool parseDecimal(char const* p, char const* end, unsigned int max, unsigned int& value) {
    unsigned long long v;
    bool overflow;
    // This fails when there are no digits, when the value passes max or 32 bits, or when anything
    // follows the digits (p must reach end).
    if (scanDigits(p, end, 10, max, v, overflow) == 0 || overflow || p != end)
        return false;
    value = static_cast<unsigned int>(v);
    return true;
}

// Plain text takes the full 32-bit range. The dotted form packs two 16-bit halves: "1.10" gives 1
// << 16 | 10 = 65546.
bool parseASNumber(string const& text, unsigned int& value) {
    unsigned int dot = text.find('.');
    if (dot == string::npos)
        return parseDecimal(text.begin(), text.end(), ALL_ONES, value);
    unsigned int high, low;
    if (!parseDecimal(text.begin(), text.begin() + dot, 65535, high) ||
        !parseDecimal(text.begin() + dot + 1, text.end(), 65535, low))
        return false;
    value = high << 16 | low;
    return true;
}

class ASNumberConvertor : public IConvertor {
public:
    string toString(void const* value) override {
        // The value always prints as one number, so "1.10" reads back as "65546".
        return formatText("%u", as<unsigned int>(value));
    }
    void fromString(void* value, string const& text) override {
        parseASNumber(text, as<unsigned int>(value));
    }
    bool isValid(string const& text) override {
        unsigned int v;
        return parseASNumber(text, v);
    }
    bool hasValue(void const* value) override { return as<unsigned int>(value) != 0; }
    void setDefault(void* value) override { as<unsigned int>(value) = 0; }
    string describe() override { return "AS number or 2 numbers seperated with dot"; }
    bool less(void const* a, void const* b) override {
        return as<unsigned int>(a) < as<unsigned int>(b);
    }
};

class ASColonNumberConvertor : public IConvertor {
public:
    explicit ASColonNumberConvertor(IEnum* names) : m_names(names) {}

    // A named AS shows its name, and its number unless that is 0, so that
    // the text reads back to the same pair.
    string toString(void const* value) override {
        NumberPair const& v = as<NumberPair>(value);
        string name;
        if (m_names && m_names->getName(v.first, &name))
            return v.second == 0 ? name : name + formatText(":%u", v.second);
        return formatText("%u:%u", v.first, v.second);
    }
    void fromString(void* value, string const& text) override {
        NumberPair v = {0, 0};
        // Unlike the other convertors, bad text resets the value to 0:0 instead of leaving it
        // unchanged.
        if (!parse(text, v))
            v = NumberPair{0, 0};
        as<NumberPair>(value) = v;
    }
    bool isValid(string const& text) override {
        NumberPair v;
        return parse(text, v);
    }
    // Every value counts as set, and setDefault leaves the value as it is.
    bool hasValue(void const*) override { return true; }
    void setDefault(void*) override {}
    string describe() override { return "AS:number"; }
    bool less(void const* a, void const* b) override {
        // numPairLess takes non-const pointers, hence the const_cast.
        return numPairLess(static_cast<NumberPair*>(const_cast<void*>(a)),
                           static_cast<NumberPair*>(const_cast<void*>(b)));
    }

private:
    // A name, "name:number" (the name may hold colons itself) or
    // "AS:number".
    bool parse(string const& text, NumberPair& v) {
        // The whole text is tried as a name first, so a name that contains ':' wins over
        // splitting.
        if (m_names && string2enum(text, m_names, &v.first)) {
            v.second = 0;
            return true;
        }
        unsigned int last = text.rfind(':');
        // The split is made at the last colon, so a name with colons still takes a numeric suffix:
        // "a:b:5" gives the name "a:b" and 5.
        if (m_names && last != string::npos && string2enum(text.substr(0, last), m_names, &v.first))
            return parseDecimal(text.begin() + last + 1, text.end(), 65535, v.second);
        unsigned int colon = text.find(':');
        // Without a name, both sides must be decimals of at most 65535.
        return colon != string::npos &&
               parseDecimal(text.begin(), text.begin() + colon, 65535, v.first) &&
               parseDecimal(text.begin() + colon + 1, text.end(), 65535, v.second);
    }

    Reference<IEnum> m_names;
};

bool isMarker(char c) {
    // Every piece after the first begins with one of these markers.
    return c == '/' || c == '%' || c == '@' || c == '^' || c == '&';
}

// A name of the enumeration that is the whole piece.
bool nameValue(IEnum* names, string const& piece, unsigned int& value) {
    return names && string2enum(piece, names, &value);
}

// The record's address as typed into its first piece.
bool parseFirstPiece(string const& piece, unsigned int flags, AddressRecord& record) {
    unsigned int v4;
    if ((flags & ADDRESS_IPV4) && parseIPv4(piece.begin(), piece.end(), v4)) {
        record.address = IP6Address(v4);
        if ((flags & ADDRESS_PREFIX) && v4 != 0)
            record.prefix = 32;
        return true;
    }
    IP6Address v6;
    if ((flags & ADDRESS_IPV6) && !piece.empty() && v6.parse(piece.c_str(), piece.length())) {
        record.address = v6;
        // An IPv4-mapped address counts its prefix as IPv4 does. The
        // unspecified address gets none: it is what a record without an
        // address prints, and must read back the same.
        if ((flags & ADDRESS_PREFIX) && !v6.isUnspecified())
            record.prefix = v6.isV4Mapped() ? 32 : 128;
        return true;
    }
    return false;
}

} // namespace

bool parseAddressRecord(string const& text, unsigned int flags, IEnum* percentNames, IEnum* atNames,
                        AddressRecord& out) {
    AddressRecord record;
    // unused starts as the allowed entries, and each bit is cleared once its entry is read, so a
    // second "/", "%", "@" or "&" fails the whole text. The prefix bit stays set after
    // parseFirstPiece, so an explicit "/24" replaces an implied 32.
    unsigned int unused = flags;
    char const* p = text.begin();
    char const* end = text.end();
    bool first = true;
    // The loop runs once even for empty text, which therefore gives a default record.
    while (first || p != end) {
        // Later pieces start on their marker, so the scan for the next marker begins one character
        // further on.
        char const* pieceEnd = first ? p : p + 1;
        while (pieceEnd != end && !isMarker(*pieceEnd))
            ++pieceEnd;
        char marker = first ? 0 : *p;
        string piece(first ? p : p + 1, pieceEnd);
        p = pieceEnd;
        unsigned int value;
        if (first) {
            first = false;
            // An empty first piece, as in "%NAME", means there is no address. A first piece that
            // is not an address is read as a %-name instead.
            if (piece.empty() || parseFirstPiece(piece, flags, record))
                continue;
            // A lone name stands for the %-entry.
            marker = '%';
        }
        switch (marker) {
        case '/': {
            // Prefixes are capped at 32 for IPv4-mapped addresses and at 128 otherwise, including
            // when there is no address.
            unsigned int max = record.address.isV4Mapped() ? 32 : 128;
            if (!(unused & ADDRESS_PREFIX) ||
                !parsePrefixLength(piece.begin(), piece.end(), max, value))
                return false;
            record.prefix = static_cast<short>(value);
            unused &= ~ADDRESS_PREFIX;
            break;
        }
        case '%':
            if (!(unused & ADDRESS_PERCENT) || !nameValue(percentNames, piece, value))
                return false;
            record.percent = value;
            unused &= ~ADDRESS_PERCENT;
            break;
        case '@':
            // The value must fit the short field with -1 kept free for "none", hence the 0x7FFF
            // cap.
            if (!(unused & ADDRESS_AT) || !nameValue(atNames, piece, value) || value > 0x7FFF)
                return false;
            record.at = static_cast<short>(value);
            unused &= ~ADDRESS_AT;
            break;
        case '&':
            if (!(unused & ADDRESS_TEXT))
                return false;
            record.text = piece;
            unused &= ~ADDRESS_TEXT;
            break;
        // A '^' piece and its text are skipped, and may appear more than once.
        default: // '^': accepted and ignored
            break;
        }
    }
    // out is written only when every piece parsed.
    out = record;
    return true;
}

namespace {

class AddressConvertor : public IConvertor {
public:
    AddressConvertor(unsigned int flags, IEnum* percentNames, IEnum* atNames)
        : m_flags(flags), m_percentNames(percentNames), m_atNames(atNames) {}

    string toString(void const* value) override {
        AddressRecord const& r = as<AddressRecord>(value);
        string text;
        if ((m_flags & ADDRESS_PREFIX) || !r.address.isUnspecified()) {
            if (m_flags & ADDRESS_IPV6)
                text = r.address.toString((m_flags & ADDRESS_IPV4) != 0);
            else
                text = ipv4Text(static_cast<unsigned int>(r.address.bytes[12]) |
                                r.address.bytes[13] << 8 | r.address.bytes[14] << 16 |
                                static_cast<unsigned int>(r.address.bytes[15]) << 24);
        }
        if ((m_flags & ADDRESS_PREFIX) && r.prefix != -1)
            text += "/" + integer2string(r.prefix);
        if ((m_flags & ADDRESS_PERCENT) && r.percent != NO_PERCENT) {
            // The "%" separator goes in only after something else, so a lone %-entry prints as a
            // bare name, which parsing reads back through the lone-name rule.
            if (!text.empty())
                text += "%";
            string name;
            if (m_percentNames && m_percentNames->getName(r.percent, &name))
                text += name;
            else
                text += formatText("*%u", r.percent);
        }
        if ((m_flags & ADDRESS_AT) && r.at != -1) {
            string name;
            if (m_atNames && m_atNames->getName(static_cast<unsigned int>(r.at), &name))
                text += "@" + name;
            else
                text += "@main";
        }
        if ((m_flags & ADDRESS_TEXT) && !r.text.empty())
            text += "&" + r.text;
        // In IPv4 mode a bare "::" becomes empty, which parses back as a record without an
        // address.
        if ((m_flags & ADDRESS_IPV4) && text == "::")
            return string();
        return text;
    }
    void fromString(void* value, string const& text) override {
        parseAddressRecord(text, m_flags, m_percentNames, m_atNames, as<AddressRecord>(value));
    }
    bool isValid(string const& text) override {
        AddressRecord r;
        return parseAddressRecord(text, m_flags, m_percentNames, m_atNames, r);
    }
    bool hasValue(void const* value) override {
        AddressRecord const& r = as<AddressRecord>(value);
        // The record has a value as soon as any field differs from its "none" marker.
        return !r.address.isUnspecified() || r.prefix != -1 || r.at != -1 ||
               r.percent != NO_PERCENT || !r.text.empty();
    }
    void setDefault(void* value) override { as<AddressRecord>(value) = AddressRecord(); }
    string describe() override { return "address"; }
    Notifier* getNotifier() override {
        // Joins the two enumerations' change sources, either of which may be null, so that text
        // built from their names can be refreshed when they change.
        return m_notifier.get(m_percentNames ? m_percentNames->getChangeSource() : nullptr,
                              m_atNames ? m_atNames->getChangeSource() : nullptr);
    }
    bool less(void const* a, void const* b) override {
        AddressRecord const& x = as<AddressRecord>(a);
        AddressRecord const& y = as<AddressRecord>(b);
        // Sorting is by address, then prefix, @-entry, %-entry and text.
        if (x.address != y.address)
            return x.address < y.address;
        if (x.prefix != y.prefix)
            return x.prefix < y.prefix;
        if (x.at != y.at)
            return x.at < y.at;
        if (x.percent != y.percent)
            return x.percent < y.percent;
        return x.text.compare(y.text) < 0;
    }

private:
    unsigned int m_flags;
    // These are plain pointers, not held through Reference, so the enumerations must outlive the
    // convertor.
    IEnum* m_percentNames;
    IEnum* m_atNames;
    NotifierJoin m_notifier;
};

} // namespace

IConvertor* ipAddressConvertor(bool allowZero) {
    return new IPAddressConvertor(allowZero);
}

IConvertor* ipv6AddressConvertor(bool allowZero, bool showV4) {
    return new IPv6AddressConvertor(allowZero, showV4);
}

IConvertor* netmaskConvertor(bool allowZero) {
    return new NetmaskConvertor(allowZero);
}

IConvertor* networkAddressConvertor(bool allowZero, bool strict) {
    return new NetworkAddressConvertor(allowZero, strict);
}

IConvertor* ipv6NetworkConvertor(bool allowZero, bool strict) {
    return new IPv6NetworkConvertor(allowZero, strict);
}

// The bool argument is ignored.
IConvertor* ipAddressRangeConvertor(bool) {
    return new IPAddressRangeConvertor();
}

IConvertor* networkFlowConvertor() {
    return new NetworkFlowConvertor();
}

IConvertor* macAddressConvertor(bool allowZero) {
    return new MACAddressConvertor(allowZero);
}

IConvertor* macAddressMaskConvertor() {
    return new MACAddressMaskConvertor();
}

IConvertor* asNumberConvertor() {
    return new ASNumberConvertor();
}

IConvertor* asColonNumberConvertor(IEnum* names) {
    return new ASColonNumberConvertor(names);
}

IConvertor* addressConvertor(unsigned int flags, IEnum* percentNames, IEnum* atNames) {
    return new AddressConvertor(flags, percentNames, atNames);
}
