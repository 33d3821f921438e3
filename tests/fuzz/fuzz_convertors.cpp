// Feeds arbitrary text to every convertor that reads text. Whatever a
// convertor accepts must come back from its own display text as the same
// value; no text may crash a parser, and no value bytes may crash a printer.
#include "values/address_convertors.h"
#include "values/age_convertor.h"
#include "values/enum_convertors.h"
#include "values/hide_passwords.h"
#include "values/number_convertors.h"
#include "values/range_convertors.h"
#include "values/size_convertors.h"
#include "values/text_convertors.h"
#include "values/time_convertors.h"
#include "values/wrapper_convertors.h"
#include "uik/enumeration.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Prints the failing check, the input text, the convertor's own description and its display text,
// then aborts so the fuzzer keeps the input as a crash.
void fail(char const* what, IConvertor* conv, string const& text, string const& shown) {
    fprintf(stderr, "%s: \"%s\" (%s) shown as \"%s\"\n", what, text.c_str(),
            conv->describe().c_str(), shown.c_str());
    abort();
}

// Equality per value type, picked by overload from the T of roundTrip.
bool same(unsigned int a, unsigned int b) {
    return a == b;
}
bool same(int a, int b) {
    return a == b;
}
bool same(unsigned long long a, unsigned long long b) {
    return a == b;
}
bool same(string const& a, string const& b) {
    return a == b;
}
bool same(NumberPair const& a, NumberPair const& b) {
    return a.first == b.first && a.second == b.second;
}
bool same(SignedNumberPair const& a, SignedNumberPair const& b) {
    return a.first == b.first && a.second == b.second;
}
// Lists are equal only with the same length and the same numbers in the same order.
bool same(vector<unsigned int> const& a, vector<unsigned int> const& b) {
    if (a.size() != b.size())
        return false;
    for (unsigned int i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}
// Equal when both the start and the end lists match.
bool same(RangeList const& a, RangeList const& b) {
    return same(a.starts, b.starts) && same(a.ends, b.ends);
}
bool same(IPv4Network const& a, IPv4Network const& b) {
    return a.address == b.address && a.mask == b.mask;
}
bool same(IPv4Range const& a, IPv4Range const& b) {
    return a.first == b.first && a.last == b.last;
}
bool same(IP6Address const& a, IP6Address const& b) {
    return a == b;
}
bool same(Network6 const& a, Network6 const& b) {
    return a == b;
}
// Empty byte vectors compare equal without touching their storage.
bool same(vector<unsigned char> const& a, vector<unsigned char> const& b) {
    return a.size() == b.size() && (a.empty() || memcmp(a.begin(), b.begin(), a.size()) == 0);
}
bool same(MACAndMask const& a, MACAndMask const& b) {
    return same(a.address, b.address) && same(a.mask, b.mask);
}
// Every field of the record counts, down to its text.
bool same(AddressRecord const& a, AddressRecord const& b) {
    return a.address == b.address && a.prefix == b.prefix && a.at == b.at &&
           a.percent == b.percent && a.text == b.text;
}

// Parse, print, parse again: the printed text is accepted and reads as the
// same value.
template <class T> void roundTrip(IConvertor* conv, string const& text) {
    // Rejected texts prove nothing; only what the convertor accepts must round-trip.
    if (!conv->isValid(text))
        return;
    // Values start from T(), zero or empty, so both parses start from the same value.
    T first = T();
    conv->fromString(&first, text);
    // The input text may differ from its display text; only the display text must parse back to an
    // equal value.
    string shown = conv->toString(&first);
    if (!conv->isValid(shown))
        fail("display text rejected", conv, text, shown);
    T second = T();
    conv->fromString(&second, shown);
    if (!same(first, second))
        fail("display text reads differently", conv, text, shown);
    // Called only to show they do not crash on a parsed value; their results are ignored.
    conv->less(&first, &second);
    conv->category(&first);
    conv->categoryName(&first);
    conv->hasValue(&first);
}

// Rounded kinds: the printed text is accepted, prints itself again from a
// fresh value, and leaves the value it was printed from alone.
template <class T> void textRoundTrip(IConvertor* conv, string const& text) {
    if (!conv->isValid(text))
        return;
    T first = T();
    conv->fromString(&first, text);
    string shown = conv->toString(&first);
    if (!conv->isValid(shown))
        fail("display text rejected", conv, text, shown);
    // Parsing the display text onto the value it came from must leave that value alone, even where
    // the display text is rounded.
    T kept = first;
    conv->fromString(&kept, shown);
    if (kept != first)
        fail("own text changed the value", conv, text, shown);
    // A fresh value from the display text must print that text again, a fixed point for rounded
    // output.
    T second = T();
    conv->fromString(&second, shown);
    if (conv->toString(&second) != shown)
        fail("display text reads differently", conv, text, shown);
}

// Every operation that reads a value, on value bytes from the input.
void printBytes(IConvertor* conv, unsigned char const* data, size_t size) {
    // Raw input bytes become the value: at most 16 are copied and the rest stay zero, so short
    // inputs still give a full buffer.
    unsigned char value[16] = {};
    memcpy(value, data, size < sizeof value ? size : sizeof value);
    conv->toString(value);
    conv->category(value);
    conv->categoryName(value);
    conv->textStyle(value);
    // Compares the value in the first eight bytes with the one in the last eight.
    conv->less(value, value + 8);
}

// The convertors under test, built once, grouped by the value type each array is checked as; each
// array's length must match the entries the constructor fills.
struct Convertors {
    Reference<IEnum> names;
    Reference<IConvertor> u32[9];
    Reference<IConvertor> i32[5];
    Reference<IConvertor> u64[3];
    Reference<IConvertor> text[4];
    Reference<IConvertor> display[3];
    Reference<IConvertor> sizes32[3];
    Reference<IConvertor> sizes64[2];
    Reference<IConvertor> range[3];
    Reference<IConvertor> signedRange;
    Reference<IConvertor> lists[2];
    Reference<IConvertor> rangeLists[2];
    Reference<IConvertor> selection;

    Convertors() {
        // Names are unique: a shared name reads back as its first value only.
        static MapEntry const table[] = {{1, "ether1"}, {2, "ether2"},  {7, "wlan one"},
                                         {9, "ether9"}, {40, "bridge"}, {0, nullptr}};
        // The table's last entry, with a null name, closes it.
        names = createEnum(table);
        u32[0] = radixNumberConvertor(10, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
        u32[1] = radixNumberConvertor(16, 5, 0x10000, 0, 1);
        u32[2] = radixNumberConvertor(2, 0, 0xFFFFFFFF, 0, 0);
        u32[3] = numberConvertor(0, 0xFFFFFFFF);
        u32[4] = numberConvertor(10, 5000000);
        u32[5] = enumConvertor(names, 1, false);
        u32[6] = namedNumberConvertor(names, radixNumberConvertor(10, 0, 100, 0xFFFFFFFF, 0));
        u32[7] = enumOrValueConvertor(names, numberConvertor(0, 0xFFFFFFFF));
        u32[8] = namedNumberConvertor(names, numberConvertor(0, 0xFFFFFFFF));
        i32[0] = integerConvertor(INT_MIN, INT_MAX, 0, 0);
        i32[1] = integerConvertor(-50, 50, 99, 77);
        i32[2] = fixedPointConvertor(100, INT_MIN, INT_MAX, false);
        i32[3] = fixedPointConvertor(1000, -100000, 100000, true);
        i32[4] = fixedPointConvertor(1, INT_MIN, INT_MAX, false);
        u64[0] = bigNumberConvertor(0, ~0ull);
        u64[1] = bigNumberConvertor(5, 1ull << 40);
        u64[2] = bigNumberConvertor(0, ~0ull, ~0ull);
        // Text kinds round-trip as strings; the password kind relies on passwords being shown,
        // which the end of the constructor sets.
        text[0] = textConvertor(0, 0xFFFFFFFF, false);
        text[1] = passwordConvertor(1, 64);
        text[2] = categoryTextConvertor();
        text[3] = addressTextConvertor();
        // Display-only kinds: the entry point fails the run if any of them accepts a text.
        display[0] = decimalConvertor();
        display[1] = bitrateNumberConvertor();
        display[2] = setConvertor(names);
        // Size and bitrate kinds are checked by textRoundTrip instead, as their display text is
        // rounded.
        sizes32[0] = bytesConvertor();
        sizes32[1] = kibibytesConvertor();
        sizes32[2] = bitrateConvertor();
        sizes64[0] = bigBytesConvertor();
        sizes64[1] = bigBitrateConvertor();
        // Pair kinds read into NumberPair; the signed one reads into SignedNumberPair.
        range[0] = rangeConvertor(10, 0, 0xFFFFFFFF, false);
        range[1] = rangeConvertor(16, 3, 0, false);
        range[2] = rangeConvertor(10, 0, 0xFFFFFFFF, true);
        signedRange = signedRangeConvertor(-1000, INT_MAX);
        // Lists read into a vector of numbers, range lists into RangeList; the second range list
        // is given the same name table.
        lists[0] = numberListConvertor(10, 0, 0xFFFFFFFF);
        lists[1] = numberListConvertor(16, 1, 4096);
        rangeLists[0] = rangeListConvertor(10, 0, 0xFFFFFFFF, 0, 0, nullptr);
        rangeLists[1] = rangeListConvertor(10, 0, 1000, 0, 1000, names);
        selection = selectionConvertor(names);
        // Masked passwords cannot be read back.
        setHidePasswords(false);
    }
};

// The address, time and wrapper kinds.
struct AddressAndTimeConvertors {
    Reference<IEnum> interfaces;
    Reference<IEnum> tables;
    Reference<IEnum> asNames;
    Reference<IConvertor> u32[10];
    Reference<IConvertor> zone;
    Reference<IConvertor> networks[2];
    Reference<IConvertor> range;
    Reference<IConvertor> ip6[2];
    Reference<IConvertor> net6[2];
    Reference<IConvertor> mac[2];
    Reference<IConvertor> macMask;
    Reference<IConvertor> pairs[2];
    Reference<IConvertor> records[3];
    Reference<IConvertor> displayOnly[2];
    Reference<IConvertor> unstable[2];

    // A second set of address, time and wrapper kinds, built on the first input after the first
    // set's checks have run.
    AddressAndTimeConvertors() {
        // The enums given to records[0] and records[2].
        static MapEntry const ifs[] = {{1, "ether1"}, {2, "wlan1"}, {0, nullptr}};
        // Table names come as a null-ended list of texts.
        static char const* tableNames[] = {"main", "vpn", nullptr};
        // Named ASes lie above what "AS:number" can type, so that a typed
        // pair never prints as a name.
        static MapEntry const ases[] = {{70000, "private"}, {0, nullptr}};
        interfaces = createEnum(ifs);
        tables = createEnum(tableNames);
        asNames = createEnum(ases);
        u32[0] = ipAddressConvertor(false);
        u32[1] = ipAddressConvertor(true);
        u32[2] = netmaskConvertor(true);
        u32[3] = asNumberConvertor();
        u32[4] = timeIntervalConvertor(0, 0xFFFFFFFF, 1);
        u32[5] = timeIntervalConvertor(0, 0xFFFFFFFF, 10);
        u32[6] = timeIntervalConvertor(5, 100000, 1000);
        u32[7] = timestampConvertor();
        u32[8] = dateConvertor();
        u32[9] = timeConvertor();
        zone = timezoneConvertor();
        networks[0] = networkAddressConvertor(true, false);
        networks[1] = networkAddressConvertor(false, true);
        range = ipAddressRangeConvertor(false);
        ip6[0] = ipv6AddressConvertor(true, false);
        ip6[1] = ipv6AddressConvertor(false, true);
        net6[0] = ipv6NetworkConvertor(true, false);
        net6[1] = ipv6NetworkConvertor(false, true);
        mac[0] = macAddressConvertor(true);
        mac[1] = macAddressConvertor(false);
        macMask = macAddressMaskConvertor();
        // Both read into NumberPair; the AS pair is given the AS name table.
        pairs[0] = asColonNumberConvertor(asNames);
        pairs[1] = dateAndTimeConvertor(false, 1);
        // Every address flag at once for the widest record convertor; the other two take subsets,
        // the second with no enums.
        unsigned int all = ADDRESS_IPV4 | ADDRESS_IPV6 | ADDRESS_PREFIX | ADDRESS_AT |
                           ADDRESS_PERCENT | ADDRESS_TEXT;
        records[0] = addressConvertor(all, interfaces, tables);
        records[1] =
            addressConvertor(ADDRESS_IPV4 | ADDRESS_IPV6 | ADDRESS_PREFIX, nullptr, nullptr);
        records[2] =
            addressConvertor(ADDRESS_IPV6 | ADDRESS_PERCENT | ADDRESS_TEXT, interfaces, tables);
        // Expected to reject every text, like the display kinds of the first set.
        displayOnly[0] = networkFlowConvertor();
        displayOnly[1] = ageConvertor(100);
        // Texts that these read need not print back the same.
        member first, second;
        // Field descriptors at offsets 0 and sizeof(string), matching the two strings of the
        // struct that fuzzAddressAndTime parses into.
        init(first, 0, nullptr);
        init(second, sizeof(string), nullptr);
        unstable[0] = doubleFieldConvertor(first, textConvertor(0, 0xFFFFFFFF, false), second,
                                           textConvertor(0, 8, false), "/");
        // A radix number convertor wrapped by noneBlankConvertor; fuzzAddressAndTime only parses
        // and prints with it.
        unstable[1] = noneBlankConvertor(radixNumberConvertor(10, 0, 100, 0, 0));
        destroy(first);
        destroy(second);
    }
};

// Runs the entry point's checks on the second set: round trips by value type, display-only kinds
// rejecting every text, the unstable kinds only parsed and printed, then raw bytes through
// printBytes.
void fuzzAddressAndTime(AddressAndTimeConvertors& c, string const& text, unsigned char const* data,
                        size_t size) {
    for (auto& conv : c.u32)
        roundTrip<unsigned int>(conv, text);
    roundTrip<int>(c.zone, text);
    for (auto& conv : c.networks)
        roundTrip<IPv4Network>(conv, text);
    roundTrip<IPv4Range>(c.range, text);
    for (auto& conv : c.ip6)
        roundTrip<IP6Address>(conv, text);
    for (auto& conv : c.net6) {
        roundTrip<Network6>(conv, text);
        // hint is called on each text only to show it does not crash.
        conv->hint(text);
    }
    c.networks[0]->hint(text);
    for (auto& conv : c.mac)
        roundTrip<vector<unsigned char>>(conv, text);
    roundTrip<MACAndMask>(c.macMask, text);
    for (auto& conv : c.pairs)
        roundTrip<NumberPair>(conv, text);
    for (auto& conv : c.records)
        roundTrip<AddressRecord>(conv, text);
    for (auto& conv : c.displayOnly)
        if (conv->isValid(text))
            fail("display-only kind took text", conv, text, string());
    // Laid out as two strings to match the field descriptors given to unstable[0].
    struct {
        string a, b;
    } two;
    // Their display text need not read back the same, so it is produced but not compared.
    if (c.unstable[0]->isValid(text)) {
        c.unstable[0]->fromString(&two, text);
        c.unstable[0]->toString(&two);
    }
    unsigned int number = 0;
    if (c.unstable[1]->isValid(text)) {
        c.unstable[1]->fromString(&number, text);
        c.unstable[1]->toString(&number);
    }

    // Raw bytes are fed to the unsigned, zone, network, range, pair and display-only kinds.
    for (auto& conv : c.u32)
        printBytes(conv, data, size);
    printBytes(c.zone, data, size);
    for (auto& conv : c.networks)
        printBytes(conv, data, size);
    printBytes(c.range, data, size);
    for (auto& conv : c.pairs)
        printBytes(conv, data, size);
    for (auto& conv : c.displayOnly)
        printBytes(conv, data, size);
}

} // namespace

// Each input is used whole as one text, NUL bytes included, for every convertor, then as raw value
// bytes.
extern "C" int LLVMFuzzerTestOneInput(unsigned char const* data, size_t size) {
    // Built on the first input and kept for the whole run.
    static Convertors c;
    string text(reinterpret_cast<char const*>(data), static_cast<unsigned int>(size));

    for (auto& conv : c.u32)
        roundTrip<unsigned int>(conv, text);
    for (auto& conv : c.i32)
        roundTrip<int>(conv, text);
    for (auto& conv : c.u64)
        roundTrip<unsigned long long>(conv, text);
    for (auto& conv : c.text)
        roundTrip<string>(conv, text);
    roundTrip<string>(c.selection, text);
    for (auto& conv : c.range)
        roundTrip<NumberPair>(conv, text);
    roundTrip<SignedNumberPair>(c.signedRange, text);
    for (auto& conv : c.lists)
        roundTrip<vector<unsigned int>>(conv, text);
    for (auto& conv : c.rangeLists)
        roundTrip<RangeList>(conv, text);
    // A display-only kind that accepts any text fails the run.
    for (auto& conv : c.display)
        if (conv->isValid(text))
            fail("display-only kind took text", conv, text, string());
    // Rounded size kinds: textRoundTrip in place of the exact round trip.
    for (auto& conv : c.sizes32)
        textRoundTrip<unsigned int>(conv, text);
    for (auto& conv : c.sizes64)
        textRoundTrip<unsigned long long>(conv, text);

    // The text, selection and list kinds are not given raw bytes.
    for (auto& conv : c.u32)
        printBytes(conv, data, size);
    for (auto& conv : c.i32)
        printBytes(conv, data, size);
    for (auto& conv : c.u64)
        printBytes(conv, data, size);
    for (auto& conv : c.display)
        printBytes(conv, data, size);
    for (auto& conv : c.sizes32)
        printBytes(conv, data, size);
    for (auto& conv : c.sizes64)
        printBytes(conv, data, size);
    for (auto& conv : c.range)
        printBytes(conv, data, size);
    printBytes(c.signedRange, data, size);
    // versionNumber is called on the text only to show it does not crash.
    versionNumber(text);

    // The second set is built only once the first set's checks have run on the first input.
    static AddressAndTimeConvertors more;
    fuzzAddressAndTime(more, text, data, size);
    return 0;
}
