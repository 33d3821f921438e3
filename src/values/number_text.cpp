// Number grammars shared by the convertors (see number_text.h).
#include "values/number_text.h"

#include <stdarg.h>
#include <stdio.h>

namespace {

// The saturation limits handed to scanDigits for 32-bit and 64-bit unsigned results.
const unsigned long long U32_MAX = 0xFFFFFFFFull;
const unsigned long long U64_MAX = 0xFFFFFFFFFFFFFFFFull;

// Maps 0-9 and both letter cases to 0..35, and anything else to 99, which no radix up to 36
// reaches, so isDigitOf rejects it.
int digitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

// A letter counts only when its value is below the radix: 'a' (10) is a digit in radix 16 but not
// in radix 10.
bool isDigitOf(char c, unsigned int radix) {
    return static_cast<unsigned int>(digitValue(c)) < radix;
}

char const* skipSpace(char const* p, char const* end) {
    while (p != end && isSpace(*p))
        ++p;
    return p;
}

// Skips "0x" or "0X" when a hexadecimal digit follows it.
char const* skipHexPrefix(char const* p, char const* end, unsigned int radix) {
    // The check on the third character keeps "0x" alone, or "0xg", readable as the number 0
    // followed by the rest, instead of leaving no digits to read.
    if (radix == 16 && end - p >= 3 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
        isDigitOf(p[2], 16))
        return p + 2;
    return p;
}

} // namespace

// Radix 0, 1 or 37 all fall back to 10.
unsigned int usableRadix(unsigned int radix) {
    return radix >= 2 && radix <= 36 ? radix : 10;
}

unsigned int scanDigits(char const*& p, char const* end, unsigned int radix,
                        unsigned long long limit, unsigned long long& value, bool& overflow) {
    unsigned int count = 0;
    value = 0;
    overflow = false;
    // Digits are still consumed after an overflow, so p ends behind the whole digit run and the
    // count covers it.
    for (; p != end && isDigitOf(*p, radix); ++p, ++count) {
        unsigned int digit = static_cast<unsigned int>(digitValue(*p));
        if (overflow)
            continue;
        // Tests value x radix + digit <= limit without computing it: for limit 0xFFFFFFFF, radix
        // 10 and value 429496729, (limit - 6) / 10 is 429496728, so digit 6 overflows, while digit
        // 5 fits as exactly 4294967295.
        if (value > (limit - digit) / radix) {
            overflow = true;
            // Saturating at the limit is what the lenient readers return, so leadingInteger clamps
            // "99999999999" to 2147483647.
            value = limit;
        } else {
            value = value * radix + digit;
        }
    }
    return count;
}

bool scanRadixNumber(char const*& p, char const* end, unsigned int radix, unsigned int& value) {
    radix = usableRadix(radix);
    // Works on a copy so that p moves only when a number was read.
    char const* q = p;
    if (q != end && *q == '+')
        ++q;
    q = skipHexPrefix(q, end, radix);
    unsigned long long v;
    bool overflow;
    // Fails on "+" or "+x" (no digit) and on any number needing more than 32 bits.
    if (scanDigits(q, end, radix, U32_MAX, v, overflow) == 0 || overflow)
        return false;
    value = static_cast<unsigned int>(v);
    p = q;
    return true;
}

bool parseRadixPiece(char const* p, char const* end, unsigned int radix, unsigned int& value) {
    unsigned int v;
    // scanRadixNumber has advanced p; anything left, such as the blank in "12 ", rejects the
    // piece.
    if (!scanRadixNumber(p, end, radix, v) || p != end)
        return false;
    value = v;
    return true;
}

bool scanInteger(char const*& p, char const* end, int& value) {
    char const* q = skipSpace(p, end);
    bool negative = false;
    if (q != end && (*q == '+' || *q == '-'))
        negative = *q++ == '-';
    unsigned long long magnitude;
    bool overflow;
    // The negative limit is one larger because -2147483648 fits in an int while 2147483648 does
    // not.
    unsigned long long limit = negative ? 0x80000000ull : 0x7FFFFFFFull;
    if (scanDigits(q, end, 10, limit, magnitude, overflow) == 0 || overflow)
        return false;
    // Negating in unsigned arithmetic avoids signed overflow for magnitude 0x80000000; the
    // conversion back to int then gives -2147483648 under two's-complement wrapping.
    value = negative ? static_cast<int>(0 - magnitude) : static_cast<int>(magnitude);
    p = q;
    return true;
}

bool parseInteger(string const& text, int& value) {
    char const* p = text.begin();
    // Only the truly empty text reads as 0; blanks alone go on to scanInteger and fail for lack of
    // a digit.
    if (p == text.end()) {
        value = 0;
        return true;
    }
    int v;
    if (!scanInteger(p, text.end(), v) || p != text.end())
        return false;
    value = v;
    return true;
}

int leadingInteger(string const& text) {
    char const* p = skipSpace(text.begin(), text.end());
    bool negative = false;
    if (p != text.end() && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    unsigned long long magnitude;
    bool overflow;
    // The digit count and overflow flag are ignored: no digits leaves magnitude 0 and overflow
    // leaves the limit, so "abc" gives 0 and "-9999999999" gives -2147483648.
    scanDigits(p, text.end(), 10, negative ? 0x80000000ull : 0x7FFFFFFFull, magnitude, overflow);
    return negative ? static_cast<int>(0 - magnitude) : static_cast<int>(magnitude);
}

bool parseRadixText(string const& text, unsigned int radix, unsigned int& value) {
    if (text.empty()) {
        value = 0;
        return true;
    }
    // Blank-only text is not empty, so parseRadixPiece gets an empty piece and fails.
    return parseRadixPiece(skipSpace(text.begin(), text.end()), text.end(), radix, value);
}

unsigned int leadingRadixNumber(string const& text, unsigned int radix) {
    radix = usableRadix(radix);
    char const* p = skipSpace(text.begin(), text.end());
    if (p != text.end() && *p == '+')
        ++p;
    p = skipHexPrefix(p, text.end(), radix);
    unsigned long long v;
    bool overflow;
    // Whatever scanDigits left is returned: 0 when no digit follows, U32_MAX after an overflow.
    scanDigits(p, text.end(), radix, U32_MAX, v, overflow);
    return static_cast<unsigned int>(v);
}

bool parseShortNumber(char const* p, char const* end, unsigned int& value) {
    // Emptiness is tested before the blank skip, so blanks alone reach parseDigitsWithUnit and
    // fail.
    if (p == end) {
        value = 0;
        return true;
    }
    p = skipSpace(p, end);
    if (p != end && *p == '+')
        ++p;
    return parseDigitsWithUnit(p, end, value);
}

bool parseDigitsWithUnit(char const* p, char const* end, unsigned int& value) {
    unsigned long long v;
    bool overflow;
    // p is a by-value copy here, so scanDigits advances only the local pointer.
    if (scanDigits(p, end, 10, U32_MAX, v, overflow) == 0 || overflow)
        return false;
    if (p != end) {
        // Exactly one character may follow the digits: "5k" reads 5000, while "5kk" and "5 k"
        // fail.
        if (end - p != 1)
            return false;
        unsigned long long unit;
        if (*p == 'k' || *p == 'K')
            unit = 1000;
        else if (*p == 'm' || *p == 'M')
            unit = 1000000;
        else
            return false;
        // Checks the product before forming it: U32_MAX / 1000000 is 4294, so "4294m" gives
        // 4294000000 and "4295m" fails.
        if (v > U32_MAX / unit)
            return false;
        v *= unit;
    }
    value = static_cast<unsigned int>(v);
    return true;
}

bool parseBigNumber(string const& text, bool suffixes, unsigned long long& value) {
    char const* p = text.begin();
    char const* end = text.end();
    unsigned long long unit = 1;
    if (suffixes && p != end) {
        // Only the last character is looked at; any other letter leaves unit 1, so scanDigits
        // stops before it and the p != end test fails.
        switch (end[-1]) {
        case 'k':
        case 'K':
            unit = 1000ull;
            break;
        case 'm':
        case 'M':
            unit = 1000000ull;
            break;
        case 'g':
        case 'G':
            unit = 1000000000ull;
            break;
        }
        if (unit != 1)
            --end;
    }
    unsigned long long v;
    bool overflow;
    // No blank or sign is skipped, so " 5" and "+5" fail.
    if (scanDigits(p, end, 10, U64_MAX, v, overflow) == 0 || overflow || p != end)
        return false;
    // U64_MAX / 1000000000 is 18446744073, so "18446744073g" fits and "18446744074g" fails.
    if (v > U64_MAX / unit)
        return false;
    value = v * unit;
    return true;
}

unsigned int scaleDigits(unsigned int scale) {
    unsigned int digits = 0;
    // Scale 1 gives 0 digits, 60 gives 2 (10 < 60 <= 100), 100 gives 2 and 0 gives 0; power is
    // 64-bit so it reaches 10^10 for scales near 2^32 without wrapping.
    for (unsigned long long power = 1; power < scale; power *= 10)
        ++digits;
    return digits;
}

string scaledFraction(unsigned int part, unsigned int scale) {
    // Long division, one digit at a time: part x 10 stays within 64 bits.
    unsigned int digits = scaleDigits(scale);
    // Part 2, scale 3: one digit; rest 20 gives shown 6, rest 2, and 2 x 2 >= 3 rounds up to "7".
    unsigned long long rest = part, shown = 0;
    for (unsigned int i = 0; i < digits; ++i) {
        rest *= 10;
        shown = shown * 10 + rest / scale;
        rest %= scale;
    }
    // Rounding never carries into the whole part: 10^digits >= scale.
    if (2 * rest >= scale)
        ++shown;
    string text = decimal64(shown);
    string padded;
    // Restores leading fraction zeros: part 5, scale 100 gives shown 5, padded to "05".
    for (unsigned int n = text.length(); n < digits; ++n)
        padded += '0';
    return padded + text;
}

namespace {

// Reads up to scaleDigits(scale) fraction digits: their value in 1/scale
// units, rounded to the nearest. False when one of them is no digit.
bool scanFraction(char const* p, char const* end, unsigned int scale, unsigned long long& units) {
    // After k digits of value f: f x scale = units x 10^k + rest, rest below
    // 10^k; every step stays within 64 bits however large the scale.
    unsigned int digits = scaleDigits(scale);
    unsigned long long power = 1, rest = 0;
    units = 0;
    // Scale 3, text "7": power 10, t = 21, units 2, rest 1; 2 < 10 so no rounding, giving 2 units
    // (2.1 exact).
    for (unsigned int k = 0; k < digits && p != end; ++k, ++p) {
        if (*p < '0' || *p > '9')
            return false;
        power *= 10;
        unsigned long long t = rest * 10 + static_cast<unsigned long long>(*p - '0') * scale;
        units += t / power;
        rest = t % power;
    }
    // Scale 3, text "9": t = 27, units 2, rest 7, rounded to 3, a whole unit that parseFixedPoint
    // just adds to the magnitude. With no digits at all, as in "1.", power stays 1 and units stays
    // 0.
    if (2 * rest >= power)
        ++units;
    return true;
}

} // namespace

bool parseFixedPoint(char const* p, char const* end, unsigned int scale, bool allowEmpty,
                     bool& negative, unsigned long long& magnitude) {
    // Keeps whole x scale from wiping out the whole part.
    if (scale == 0)
        scale = 1;
    negative = false;
    // Only a truly empty piece consults allowEmpty; blanks alone go on and fail for lack of a
    // digit.
    if (p == end) {
        magnitude = 0;
        return allowEmpty;
    }
    p = skipSpace(p, end);
    if (p != end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    unsigned long long whole;
    bool overflow;
    if (scanDigits(p, end, 10, U32_MAX, whole, overflow) == 0 || overflow)
        return false;
    // Both factors are below 2^32, so the product fits in 64 bits: "2.5" at scale 100 starts at
    // 200.
    magnitude = whole * scale;
    if (p == end)
        return true;
    // Scale 1 has no fraction digits, so any point is rejected there, as is any other character
    // after the whole part.
    if (*p != '.' || scale <= 1)
        return false;
    unsigned long long fraction;
    if (!scanFraction(p + 1, end, scale, fraction))
        return false;
    // "2.5" at scale 100 adds 50 for a magnitude of 250.
    magnitude += fraction;
    return true;
}

bool parseFixedPointCount(string const& text, unsigned int scale, bool allowEmpty, int& value) {
    bool negative;
    unsigned long long magnitude;
    if (!parseFixedPoint(text.begin(), text.end(), scale, allowEmpty, negative, magnitude))
        return false;
    // The negative bound is one larger, so "-21474836.48" at scale 100 still gives the int
    // minimum.
    if (magnitude > (negative ? 0x80000000ull : 0x7FFFFFFFull))
        return false;
    value = negative ? static_cast<int>(0u - static_cast<unsigned int>(magnitude))
                     : static_cast<int>(magnitude);
    return true;
}

string shortForm(unsigned int value) {
    // Millions are tried first, so 2000000 prints "2M", 1500000 "1500k", and 0 prints "0" because
    // it is not above 999999.
    if (value > 999999 && value % 1000000 == 0)
        return formatText("%uM", value / 1000000);
    if (value > 999 && value % 1000 == 0)
        return formatText("%uk", value / 1000);
    return formatText("%u", value);
}

string shortForm64(unsigned long long value) {
    // 3000000000 prints "3G"; 3500000000 falls through to "3500M".
    if (value > 999999999ull && value % 1000000000ull == 0)
        return decimal64(value / 1000000000ull) + 'G';
    if (value > 999999ull && value % 1000000ull == 0)
        return decimal64(value / 1000000ull) + 'M';
    if (value > 999ull && value % 1000ull == 0)
        return decimal64(value / 1000ull) + 'k';
    return decimal64(value);
}

string decimal64(unsigned long long value) {
    // 24 characters hold the 20 digits of U64_MAX; digits are written backwards from the end, and
    // the do-while still writes "0" for 0.
    char digits[24];
    char* p = digits + sizeof digits;
    do {
        *--p = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return string(p, digits + sizeof digits);
}

string signedDecimal64(long long value) {
    if (value >= 0)
        return decimal64(static_cast<unsigned long long>(value));
    // Negating as unsigned covers LLONG_MIN, whose magnitude does not fit in a long long.
    return "-" + decimal64(0 - static_cast<unsigned long long>(value));
}

string formatText(char const* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    buffer[sizeof buffer - 1] = 0;
    return string(buffer);
}
