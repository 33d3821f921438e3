// Convertors of integer fields: signed integers, unsigned numbers in a radix,
// 32-bit numbers with k and M suffixes, 64-bit numbers, scaled fixed-point
// decimals, and two display-only kinds printed in groups of three digits.
#pragma once

#include "values/convertor.h"

// Signed 32-bit value. optval stands for "not set"; def is what setDefault
// writes (0x7FFFFFFF means min).
IConvertor* integerConvertor(int min, int max, int optval, int def);
// Unsigned 32-bit value shown and typed in the radix.
IConvertor* radixNumberConvertor(unsigned int radix, unsigned int min, unsigned int max,
                                 unsigned int optval, unsigned int def);
// Unsigned 32-bit value shown in its short form (5k, 2M); 0 is "not set".
IConvertor* numberConvertor(unsigned int min, unsigned int max);
// Unsigned 64-bit value with k, M and G forms; 0 is "not set".
IConvertor* bigNumberConvertor(unsigned long long min, unsigned long long max);
// Unsigned 64-bit value typed as plain digits; none is "not set".
IConvertor* bigNumberConvertor(unsigned long long min, unsigned long long max,
                               unsigned long long none);
// Signed 32-bit value holding the number times scale ("12.34" for 1234 at
// scale 100); trim drops trailing zeros of the fraction.
IConvertor* fixedPointConvertor(unsigned int scale, int min, int max, bool trim);
// Display-only unsigned 32-bit value in groups of three digits.
IConvertor* decimalConvertor();
// Display-only signed 64-bit value in groups of three digits.
IConvertor* bitrateNumberConvertor();
