// Feeds arbitrary text to every convertor that reads text. Whatever a
// convertor accepts must come back from its own display text as the same
// value; no text may crash a parser, and no value bytes may crash a printer.
#include "fields/enum_convertors.h"
#include "fields/hide_passwords.h"
#include "fields/number_convertors.h"
#include "fields/range_convertors.h"
#include "fields/size_convertors.h"
#include "fields/text_convertors.h"
#include "uik/enumeration.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void fail(char const* what, IConvertor* conv, string const& text, string const& shown) {
    fprintf(stderr, "%s: \"%s\" (%s) shown as \"%s\"\n", what, text.c_str(),
            conv->describe().c_str(), shown.c_str());
    abort();
}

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
bool same(vector<unsigned int> const& a, vector<unsigned int> const& b) {
    if (a.size() != b.size())
        return false;
    for (unsigned int i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}
bool same(RangeList const& a, RangeList const& b) {
    return same(a.starts, b.starts) && same(a.ends, b.ends);
}

// Parse, print, parse again: the printed text is accepted and reads as the
// same value.
template <class T> void roundTrip(IConvertor* conv, string const& text) {
    if (!conv->isValid(text))
        return;
    T first = T();
    conv->fromString(&first, text);
    string shown = conv->toString(&first);
    if (!conv->isValid(shown))
        fail("display text rejected", conv, text, shown);
    T second = T();
    conv->fromString(&second, shown);
    if (!same(first, second))
        fail("display text reads differently", conv, text, shown);
    conv->less(&first, &second);
    conv->category(&first);
    conv->categoryName(&first);
    conv->hasValue(&first);
}

// Every operation that reads a value, on value bytes from the input.
void printBytes(IConvertor* conv, unsigned char const* data, size_t size) {
    unsigned char value[16] = {};
    memcpy(value, data, size < sizeof value ? size : sizeof value);
    conv->toString(value);
    conv->category(value);
    conv->categoryName(value);
    conv->textStyle(value);
    conv->less(value, value + 8);
}

struct Convertors {
    Reference<IEnum> names;
    Reference<IConvertor> u32[9];
    Reference<IConvertor> i32[5];
    Reference<IConvertor> u64[3];
    Reference<IConvertor> text[4];
    Reference<IConvertor> display[8];
    Reference<IConvertor> range[3];
    Reference<IConvertor> signedRange;
    Reference<IConvertor> lists[2];
    Reference<IConvertor> rangeLists[2];
    Reference<IConvertor> selection;

    Convertors() {
        // Names are unique: a shared name reads back as its first value only.
        static MapEntry const table[] = {{1, "ether1"}, {2, "ether2"},  {7, "wlan one"},
                                         {9, "ether9"}, {40, "bridge"}, {0, nullptr}};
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
        text[0] = textConvertor(0, 0xFFFFFFFF, false);
        text[1] = passwordConvertor(1, 64);
        text[2] = categoryTextConvertor();
        text[3] = addressTextConvertor();
        display[0] = decimalConvertor();
        display[1] = bitrateNumberConvertor();
        display[2] = bytesConvertor();
        display[3] = kibibytesConvertor();
        display[4] = bigBytesConvertor();
        display[5] = bitrateConvertor();
        display[6] = bigBitrateConvertor();
        display[7] = setConvertor(names);
        range[0] = rangeConvertor(10, 0, 0xFFFFFFFF, false);
        range[1] = rangeConvertor(16, 3, 0, false);
        range[2] = rangeConvertor(10, 0, 0xFFFFFFFF, true);
        signedRange = signedRangeConvertor(-1000, INT_MAX);
        lists[0] = numberListConvertor(10, 0, 0xFFFFFFFF);
        lists[1] = numberListConvertor(16, 1, 4096);
        rangeLists[0] = rangeListConvertor(10, 0, 0xFFFFFFFF, 0, 0, nullptr);
        rangeLists[1] = rangeListConvertor(10, 0, 1000, 0, 1000, names);
        selection = selectionConvertor(names);
        // Masked passwords cannot be read back.
        setHidePasswords(false);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(unsigned char const* data, size_t size) {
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
    for (auto& conv : c.display)
        if (conv->isValid(text))
            fail("display-only kind took text", conv, text, string());

    for (auto& conv : c.u32)
        printBytes(conv, data, size);
    for (auto& conv : c.i32)
        printBytes(conv, data, size);
    for (auto& conv : c.u64)
        printBytes(conv, data, size);
    for (auto& conv : c.display)
        printBytes(conv, data, size);
    for (auto& conv : c.range)
        printBytes(conv, data, size);
    printBytes(c.signedRange, data, size);
    versionNumber(text);
    return 0;
}
