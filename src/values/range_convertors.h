// Convertors of number ranges and lists: a pair typed with a hyphen between
// its ends ("10-20"), a signed pair typed with two points ("-5..5"), a
// comma-separated list of numbers, and a comma-separated list of numbers and
// ranges whose single values may also be typed by name.
#pragma once

#include "base/vector.h"
#include "values/convertor.h"

class IEnum;

// The value of the signed range kind.
struct SignedNumberPair {
    int first;
    int second;
};

// The value of the range-list kind: item i runs from starts[i] to ends[i].
struct RangeList {
    vector<unsigned int> starts;
    vector<unsigned int> ends;
};

// NumberPair value. shortForm: the ends in the k and M forms, else in the
// radix. A max of 0 leaves the upper end unbounded.
IConvertor* rangeConvertor(unsigned int radix, unsigned int min, unsigned int max, bool shortForm);
// SignedNumberPair value.
IConvertor* signedRangeConvertor(int min, int max);
// vector<unsigned int> value.
IConvertor* numberListConvertor(unsigned int radix, unsigned int min, unsigned int max);
// RangeList value. The single item noneFirst-noneLast (when they differ)
// stands for "not set". names (may be null) name single values; the
// convertor holds a reference on it.
IConvertor* rangeListConvertor(unsigned int radix, unsigned int min, unsigned int max,
                               unsigned int noneFirst, unsigned int noneLast, IEnum* names);
