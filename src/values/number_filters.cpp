// The filter factories of numbers, ranges, fixed-point values, intervals and
// ages (see filter_factories.h).
#include "values/filter_factories.h"

#include "values/device_clock.h"
#include "values/enum_convertors.h"
#include "values/filter_base.h"
#include "values/number_text.h"
#include "values/range_convertors.h"
#include "values/time_text.h"
#include "uik/enumeration.h"

namespace {

// The upper limit of an unsigned range end, kept wide so it can be passed to readDigits.
const unsigned long long U32_MAX = 0xFFFFFFFFull;
// The operators each comparing factory offers; compareByOperator decides what each one does.
const unsigned int COMPARISONS[] = {FILTER_IS,      FILTER_IS_NOT,
                                    FILTER_LESS,    FILTER_LESS_OR_EQUAL,
                                    FILTER_GREATER, FILTER_GREATER_OR_EQUAL};
// The operators each range factory offers, in this order; compareRange gives false for any other.
const unsigned int RANGE_OPERATORS[] = {
    FILTER_IS,      FILTER_CONTAINS,        FILTER_CONTAINS_NOT, FILTER_LESS, FILTER_LESS_OR_EQUAL,
    FILTER_GREATER, FILTER_GREATER_OR_EQUAL};

// Decimal digits filling the piece (at least one), within the limit.
bool readDigits(char const* p, char const* end, unsigned long long limit, unsigned long long& v) {
    bool overflow;
    // Fails on an empty piece, on a value past limit and on any character after the digits, so
    // "12x" is refused rather than read as 12.
    return scanDigits(p, end, 10, limit, v, overflow) != 0 && !overflow && p == end;
}

// An optional sign and decimal digits filling the text; within the bounds.
bool readSigned(string const& text, long long min, long long max, long long& value) {
    char const* p = text.begin();
    bool negative = false;
    // At most one leading sign is taken; a lone "-" leaves no digits and fails.
    if (p != text.end() && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    unsigned long long magnitude;
    // The limit is 2^63 so that the magnitude of the most negative long long can be read. A
    // positive text of that size is refused just below, so "+9223372036854775808" fails while
    // "-9223372036854775808" reads.
    if (!readDigits(p, text.end(), 0x8000000000000000ull, magnitude))
        return false;
    long long v =
        negative ? static_cast<long long>(0 - magnitude) : static_cast<long long>(magnitude);
    if (!negative && magnitude > 0x7FFFFFFFFFFFFFFFull)
        return false;
    if (v < min || v > max)
        return false;
    value = v;
    return true;
}

// Reads the field of a filter as T, or turns it into the value to compare.
template <class T> struct PlainField {
    static T read(void const* field) { return *static_cast<T const*>(field); }
};

// The age of a device time stamp in seconds, at the time of the test.
struct AgeField {
    static unsigned int read(void const* field) {
        unsigned int stamp = *static_cast<unsigned int const*>(field);
        unsigned int now = deviceUptime();
        // The absolute difference, so a stamp ahead of the clock still gives a positive age: at
        // uptime 100, a stamp of 40 is 60 seconds old, and a stamp of 130 is 30.
        return now > stamp ? now - stamp : stamp - now;
    }
};

template <class T, class Field> class CompareFilter : public FieldFilter {
public:
    CompareFilter(member const& field, unsigned int op, T value)
        : FieldFilter(field), m_op(op), m_value(value) {}

    // Field::read runs at each test, so an age filter's verdict changes as the uptime grows while
    // m_value stays fixed.
    bool matches(void const* record) override {
        return compareByOperator<T>(m_op, Field::read(m_field.in(record)), m_value);
    }

private:
    unsigned int m_op;
    T m_value;
};

// A comparing factory: its reader turns the text into T.
template <class T, class Field> class CompareFilterFactory : public FieldFilterFactory {
public:
    // The reader gets the factory so it can use scale() and names(); a false result means
    // makeFilter makes no filter.
    typedef bool (*Parse)(CompareFilterFactory const& self, string const& text, T& value);

    CompareFilterFactory(member const& field, Parse parse, unsigned int scale, IEnum* names)
        : FieldFilterFactory(field), m_parse(parse), m_scale(scale), m_names(names) {}

    void addOperators(vector<unsigned int>& operators) override {
        appendOperators(operators, COMPARISONS);
    }
    IRowFilter* makeFilter(unsigned int op, string const& text) override {
        T value;
        // Text the reader refuses yields nullptr rather than a filter.
        if (!m_parse(*this, text, value))
            return nullptr;
        return new CompareFilter<T, Field>(m_field.get(), op, value);
    }
    IEnum* valueChoices() override { return m_names; }

    // The base of numbers, the scale of fixed points and intervals.
    unsigned int scale() const { return m_scale; }
    IEnum* names() const { return m_names; }

private:
    Parse m_parse;
    unsigned int m_scale;
    Reference<IEnum> m_names;
};

typedef CompareFilterFactory<unsigned int, PlainField<unsigned int>> NumberFactory;
typedef CompareFilterFactory<int, PlainField<int>> IntegerFactory;
typedef CompareFilterFactory<unsigned long long, PlainField<unsigned long long>> BigNumberFactory;
typedef CompareFilterFactory<unsigned int, AgeField> AgeFactory;

// Each reader serves one factory kind: readNumber passes the factory's base and names, while
// readFixedPoint and readInterval pass its scale.
bool readNumber(NumberFactory const& f, string const& text, unsigned int& value) {
    return parseFilterNumber(text, f.scale(), f.names(), value);
}
bool readInteger(IntegerFactory const&, string const& text, int& value) {
    return parseFilterInteger(text, value);
}
bool readBigNumber(BigNumberFactory const&, string const& text, unsigned long long& value) {
    return parseFilterBigNumber(text, value);
}
bool readFixedPoint(IntegerFactory const& f, string const& text, int& value) {
    return parseFilterFixedPoint(text, f.scale(), value);
}
bool readInterval(NumberFactory const& f, string const& text, unsigned int& value) {
    return parseFilterInterval(text, f.scale(), value);
}
bool readAge(AgeFactory const&, string const& text, unsigned int& value) {
    // Ages are whole seconds, hence scale 1.
    return parseFilterInterval(text, 1, value);
}

// One decimal number filling the text: unsigned digits, or signed.
bool readRangeEnd(string const& text, unsigned int& value) {
    unsigned long long v;
    // Plain decimal digits only, with no sign and no unit, up to 4294967295.
    if (!readDigits(text.begin(), text.end(), U32_MAX, v))
        return false;
    value = static_cast<unsigned int>(v);
    return true;
}
bool readRangeEnd(string const& text, int& value) {
    return parseFilterInteger(text, value);
}

// Compares the whole range with the value: LESS means the range lies wholly below it, GREATER
// wholly above, and IS looks at first alone. For [5;9], value 7 is contained, value 10 makes LESS
// true, and value 5 makes IS true whatever last is.
template <class T> bool compareRange(unsigned int op, T first, T last, T value) {
    switch (op) {
    case FILTER_CONTAINS:
        return first <= value && value <= last;
    case FILTER_CONTAINS_NOT:
        return value < first || value > last;
    case FILTER_IS:
        return first == value;
    case FILTER_LESS:
        return last < value;
    case FILTER_LESS_OR_EQUAL:
        return last <= value;
    case FILTER_GREATER:
        return first > value;
    case FILTER_GREATER_OR_EQUAL:
        return first >= value;
    default:
        return false;
    }
}

// Pair is NumberPair or SignedNumberPair, T its element.
template <class Pair, class T> class RangeFilter : public FieldFilter {
public:
    RangeFilter(member const& field, unsigned int op, T value)
        : FieldFilter(field), m_op(op), m_value(value) {}

    bool matches(void const* record) override {
        Pair const& range = fieldIn<Pair>(record);
        return compareRange<T>(m_op, static_cast<T>(range.first), static_cast<T>(range.second),
                               m_value);
    }

private:
    unsigned int m_op;
    T m_value;
};

template <class Pair, class T> class RangeFilterFactory : public FieldFilterFactory {
public:
    explicit RangeFilterFactory(member const& field) : FieldFilterFactory(field) {}

    void addOperators(vector<unsigned int>& operators) override {
        appendOperators(operators, RANGE_OPERATORS);
    }
    IRowFilter* makeFilter(unsigned int op, string const& text) override {
        T value;
        // The typed text is one number, read by the readRangeEnd overload for T.
        if (!readRangeEnd(text, value))
            return nullptr;
        return new RangeFilter<Pair, T>(m_field.get(), op, value);
    }
};

} // namespace

bool parseFilterNumber(string const& text, unsigned int base, IEnum* names, unsigned int& value) {
    // A name of the enumeration is tried before any digits, so a name wins even when it is also a
    // number text.
    if (names && string2enum(text, names, &value))
        return true;
    char const* p = text.begin();
    char const* end = text.end();
    // Other bases refuse empty text and read all of it with parseRadixPiece.
    if (base != 10) {
        return !text.empty() && parseRadixPiece(p, end, base, value);
    }
    // Empty text in base 10 reads as 0.
    if (p == end) {
        value = 0;
        return true;
    }
    return parseDigitsWithUnit(p, end, value);
}

bool parseFilterInteger(string const& text, int& value) {
    long long v;
    // The bounds are those of a 32-bit int: "-2147483648" reads, while "2147483648" fails.
    if (!readSigned(text, -2147483647LL - 1, 2147483647LL, v))
        return false;
    value = static_cast<int>(v);
    return true;
}

bool parseFilterBigNumber(string const& text, unsigned long long& value) {
    // A lone unit letter reads 0; anything else reads as the convertor reads
    // it, refusing a product beyond 64 bits.
    if (text.length() == 1 && string("kKmMgG").find(text[0]) != string::npos) {
        value = 0;
        return true;
    }
    return parseBigNumber(text, true, value);
}

bool parseFilterFixedPoint(string const& text, unsigned int scale, int& value) {
    // Passes false where the fixed-point convertor passes true.
    return parseFixedPointCount(text, scale, false, value);
}

bool parseFilterInterval(string const& text, unsigned int scale, unsigned int& value) {
    // Empty text is refused before parseInterval sees it.
    return !text.empty() && parseInterval(text, scale, value);
}

IFilterFactory* numberFilterFactory(member const& field, unsigned int base, IEnum* names) {
    // The base travels as the factory's scale, which readNumber hands back to parseFilterNumber.
    return new NumberFactory(field, readNumber, base, names);
}

IFilterFactory* integerFilterFactory(member const& field) {
    // readInteger ignores scale 1, and with no names valueChoices gives null.
    return new IntegerFactory(field, readInteger, 1, nullptr);
}

IFilterFactory* bigNumberFilterFactory(member const& field) {
    return new BigNumberFactory(field, readBigNumber, 1, nullptr);
}

IFilterFactory* rangeFilterFactory(member const& field) {
    return new RangeFilterFactory<NumberPair, unsigned int>(field);
}

IFilterFactory* signedRangeFilterFactory(member const& field) {
    return new RangeFilterFactory<SignedNumberPair, int>(field);
}

IFilterFactory* fixedPointFilterFactory(member const& field, unsigned int scale) {
    return new IntegerFactory(field, readFixedPoint, scale, nullptr);
}

IFilterFactory* timeIntervalFilterFactory(member const& field, unsigned int scale) {
    return new NumberFactory(field, readInterval, scale, nullptr);
}

IFilterFactory* ageFilterFactory(member const& field) {
    // The same comparisons as numbers, but applied to the field's age at test time rather than to
    // its stored stamp.
    return new AgeFactory(field, readAge, 1, nullptr);
}
