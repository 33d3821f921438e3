// Number grammars shared by the convertors: strict readers that accept a
// whole text (or a piece of it) and say whether it fits, lenient readers that
// take the leading number of a text, and the short k/M/G forms. Overflow is
// always reported, never wrapped.
#pragma once

#include "base/string.h"

// Blank and tab: the separators of the list grammars.
inline bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
// Any white space, as the C library skips before a number.
inline bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
// The radix a number convertor works in: 2 to 36, anything else is decimal.
unsigned int usableRadix(unsigned int radix);

// Reads digits of the radix from p (not past end) and advances p behind them.
// The value saturates at the limit, and overflow is set when it passed it.
// Returns the number of digits read.
unsigned int scanDigits(char const*& p, char const* end, unsigned int radix,
                        unsigned long long limit, unsigned long long& value, bool& overflow);

// The whole piece is one unsigned number of the radix: an optional '+', for
// radix 16 an optional "0x", at least one digit, nothing after; fits in 32
// bits.
bool parseRadixPiece(char const* p, char const* end, unsigned int radix, unsigned int& value);
// Reads such a number from p, advancing p; false when no digit follows or
// the number does not fit in 32 bits.
bool scanRadixNumber(char const*& p, char const* end, unsigned int radix, unsigned int& value);

// Reads leading white space, an optional sign and at least one decimal digit
// from p, advancing p; false when no digit follows or the number does not fit
// in signed 32 bits.
bool scanInteger(char const*& p, char const* end, int& value);
// An integer text: empty (0), or leading white space, a sign and at least
// one decimal digit, nothing after; fits in signed 32 bits.
bool parseInteger(string const& text, int& value);
// The leading decimal number of a text (0 when there is none), clamped to
// the signed 32-bit range.
int leadingInteger(string const& text);
// A number text of the radix: empty (0), or leading white space and a piece
// as parseRadixPiece reads it.
bool parseRadixText(string const& text, unsigned int radix, unsigned int& value);
// The leading number of the radix in a text (0 when there is none), clamped
// to 32 bits.
unsigned int leadingRadixNumber(string const& text, unsigned int radix);

// A 32-bit number in its short form: empty (0), or leading white space, an
// optional '+', decimal digits, and optionally one k/K (times 1000) or m/M
// (times 1000000) as the last character; the result fits in 32 bits.
bool parseShortNumber(char const* p, char const* end, unsigned int& value);
// The part of the short form after the white space and the '+': decimal
// digits (at least one) and optionally one k/K or m/M as the last character;
// the result fits in 32 bits.
bool parseDigitsWithUnit(char const* p, char const* end, unsigned int& value);
// A 64-bit number: decimal digits only, and with suffixes one final k, m or
// g (either case); false when empty or when the result does not fit.
bool parseBigNumber(string const& text, bool suffixes, unsigned long long& value);

// Fixed point: values counted in 1/scale units. A fraction is shown with the
// fewest digits d for which 10^d is at least the scale (log10 of a power of
// ten), rounded to the nearest; read back and rounded again, those digits
// give the same count, whatever the scale.
unsigned int scaleDigits(unsigned int scale);
// The digits of part / scale (part below scale).
string scaledFraction(unsigned int part, unsigned int scale);
// Reads a fixed-point number of the scale over the whole piece: leading
// white space, a sign, at least one digit, and optionally a point and up to
// scaleDigits(scale) fraction digits (anything after those is ignored). The
// magnitude is whole x scale plus the fraction in 1/scale units; the whole
// part must fit in 32 bits. A scale of 0 counts as 1. With allowEmpty, an
// empty piece reads as 0.
bool parseFixedPoint(char const* p, char const* end, unsigned int scale, bool allowEmpty,
                     bool& negative, unsigned long long& magnitude);
// The same as a signed 32-bit count; false when it does not fit.
bool parseFixedPointCount(string const& text, unsigned int scale, bool allowEmpty, int& value);

// Up to 999 plain; whole millions as "<n>M", whole thousands as "<n>k".
string shortForm(unsigned int value);
// The same with "<n>G" for whole billions; the largest unit wins.
string shortForm64(unsigned long long value);

// Decimal texts of 64-bit numbers (the C library's printf may lack them).
string decimal64(unsigned long long value);
string signedDecimal64(long long value);

// printf into a string (the text is cut at 511 characters). Only 32-bit
// conversions are portable here. The compiler checks each argument against
// its conversion: in the 32-bit program a wider argument would shift every
// one after it.
string formatText(char const* format, ...) __attribute__((format(printf, 1, 2)));
