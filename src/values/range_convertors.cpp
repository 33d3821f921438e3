// The range and list convertors (see range_convertors.h).
#include "values/range_convertors.h"

#include "values/number_text.h"
#include "uik/enumeration.h"

namespace {

// Written as -2147483647 - 1 because 2147483648 is not an int literal, so negating it would not
// give an int.
const int INT_MIN_32 = -2147483647 - 1;
const int INT_MAX_32 = 2147483647;

// Only blank and tab separate list items; a newline is read as part of an item and fails there.
char const* skipBlanks(char const* p, char const* end) {
    while (p != end && isBlank(*p))
        ++p;
    return p;
}

// Items separated by commas, with blanks around them; a trailing comma is
// accepted. readItem(p, end) reads one item and moves p past it.
template <class ReadItem> bool readCommaList(string const& text, ReadItem readItem) {
    char const* p = text.begin();
    char const* end = text.end();
    // Each round reads blanks, an item, blanks, then a comma or the end. Empty or blank-only text
    // is an empty list; with the item readers below, "1,,2" fails because the second item starts
    // at the comma.
    for (;;) {
        p = skipBlanks(p, end);
        if (p == end)
            return true;
        if (!readItem(p, end))
            return false;
        p = skipBlanks(p, end);
        if (p == end)
            return true;
        if (*p++ != ',')
            return false;
    }
}

// Holds one NumberPair written as one number or two around a hyphen, in m_radix digits or in the
// k/M short form, checked against m_min and m_max.
class RangeConvertor : public IConvertor {
public:
    RangeConvertor(unsigned int radix, unsigned int min, unsigned int max, bool shortForm)
        : m_radix(radix), m_min(min), m_max(max), m_short(shortForm) {}

    string toString(void const* value) override {
        NumberPair const& pair = *static_cast<NumberPair const*>(value);
        // A range of one prints as a single number, which parse reads back as the same pair.
        if (pair.first == pair.second)
            return number(pair.first);
        return number(pair.first) + "-" + number(pair.second);
    }
    // Rejected text stores nothing.
    void fromString(void* value, string const& text) override {
        NumberPair pair;
        // The text is parsed twice: isValid checks order and bounds on its own pair, then parse
        // fills the stored one.
        if (isValid(text) && parse(text, pair))
            *static_cast<NumberPair*>(value) = pair;
    }
    bool isValid(string const& text) override {
        NumberPair pair;
        if (!parse(text, pair))
            return false;
        // With m_max 0 there is no upper bound and an end of 0 may sit below the start: "5-0"
        // passes then, while "5-3" never does.
        bool ordered = pair.second >= pair.first || (pair.second == 0 && m_max == 0);
        return ordered && pair.first >= m_min && (m_max == 0 || pair.second <= m_max);
    }
    bool hasValue(void const* value) override {
        NumberPair const& pair = *static_cast<NumberPair const*>(value);
        // The pair setDefault stores counts as no value.
        return pair.first != m_min || pair.second != m_max;
    }
    void setDefault(void* value) override {
        NumberPair* pair = static_cast<NumberPair*>(value);
        pair->first = m_min;
        pair->second = m_max;
    }
    string describe() override {
        if (m_min == 0 && m_max == 0xFFFFFFFFu)
            return "range";
        // m_min is above 0 here, since the 0 case returned above, so m_min - 1 does not wrap: min
        // 1 gives "range greater than 0".
        if (m_max == 0xFFFFFFFFu)
            return formatText("range greater than %u", m_min - 1);
        return formatText("range in [%u;%u]", m_min, m_max);
    }
    bool less(void const* a, void const* b) override {
        return numPairLess(static_cast<NumberPair*>(const_cast<void*>(a)),
                           static_cast<NumberPair*>(const_cast<void*>(b)));
    }

private:
    string number(unsigned int v) const {
        // In short form 5000 prints as "5k", which parseShortNumber reads back.
        return m_short ? shortForm(v) : number2string(v, m_radix);
    }

    bool piece(char const* p, char const* end, unsigned int& v) const {
        // parseShortNumber reads an empty piece as 0, so without this "5-" would give 5..0 and
        // "-5" would give 0..5.
        if (p == end)
            return false;
        return m_short ? parseShortNumber(p, end, v) : parseRadixPiece(p, end, m_radix, v);
    }

    // One number, or two around the first hyphen.
    bool parse(string const& text, NumberPair& pair) const {
        // Splitting at the first hyphen leaves no way to write a negative number, and "1-2-3"
        // fails because "2-3" is not a valid piece.
        unsigned int dash = text.find('-');
        if (dash == string::npos) {
            if (!piece(text.begin(), text.end(), pair.first))
                return false;
            pair.second = pair.first;
            return true;
        }
        char const* hyphen = text.begin() + dash;
        return piece(text.begin(), hyphen, pair.first) &&
               piece(hyphen + 1, text.end(), pair.second);
    }

    unsigned int m_radix;
    unsigned int m_min;
    unsigned int m_max;
    bool m_short;
};

// Holds one SignedNumberPair written as one signed decimal or two joined by "..", both inside
// m_min..m_max and in order.
class SignedRangeConvertor : public IConvertor {
public:
    SignedRangeConvertor(int min, int max) : m_min(min), m_max(max) {}

    string toString(void const* value) override {
        SignedNumberPair const& pair = *static_cast<SignedNumberPair const*>(value);
        if (pair.first == pair.second)
            return integer2string(pair.first);
        // ".." as the separator lets negative ends round-trip: "-3..-1" reads back, its hyphens
        // being signs.
        return formatText("%d..%d", pair.first, pair.second);
    }
    // Rejected text stores (0, 0).
    void fromString(void* value, string const& text) override {
        SignedNumberPair pair;
        // Short-circuit order: parse runs again only for valid text, and every other case sets the
        // pair before it is stored.
        if (!isValid(text) || !parse(text, pair))
            pair.first = pair.second = 0;
        *static_cast<SignedNumberPair*>(value) = pair;
    }
    bool isValid(string const& text) override {
        SignedNumberPair pair;
        // "3..1" fails the order test; both bounds are inclusive.
        return parse(text, pair) && pair.first <= pair.second && pair.first >= m_min &&
               pair.second <= m_max;
    }
    bool hasValue(void const* value) override {
        SignedNumberPair const& pair = *static_cast<SignedNumberPair const*>(value);
        return pair.first != m_min || pair.second != m_max;
    }
    void setDefault(void* value) override {
        SignedNumberPair* pair = static_cast<SignedNumberPair*>(value);
        pair->first = m_min;
        pair->second = m_max;
    }
    string describe() override {
        if (m_min == INT_MIN_32 && m_max == INT_MAX_32)
            return "range";
        // The full int range returned above, so m_min is above the int minimum here and m_min - 1
        // cannot overflow.
        if (m_max == INT_MAX_32)
            return formatText("range greater than %d", m_min - 1);
        return formatText("range in [%d;%d]", m_min, m_max);
    }
    bool less(void const* a, void const* b) override {
        SignedNumberPair const& x = *static_cast<SignedNumberPair const*>(a);
        SignedNumberPair const& y = *static_cast<SignedNumberPair const*>(b);
        // Ordered by start, then by end.
        if (x.first != y.first)
            return x.first < y.first;
        return x.second < y.second;
    }

private:
    // One signed number, or two joined by "..", each filling its piece.
    static bool parse(string const& text, SignedNumberPair& pair) {
        char const* p = text.begin();
        char const* end = text.end();
        // Only the first ".." splits, so "1..2..3" fails the end test on "2..3". scanInteger skips
        // leading white space and takes a sign in each part, but nothing may follow a number: "
        // -3..7" passes, "3 ..7" fails.
        unsigned int dots = text.find("..");
        if (dots == string::npos) {
            if (!scanInteger(p, end, pair.first) || p != end)
                return false;
            pair.second = pair.first;
            return true;
        }
        char const* separator = text.begin() + dots;
        if (!scanInteger(p, separator, pair.first) || p != separator)
            return false;
        // Steps over both dots of the separator.
        p = separator + 2;
        return scanInteger(p, end, pair.second) && p == end;
    }

    int m_min;
    int m_max;
};

// A NumberList keeps numbers in the written order, duplicates included.
typedef vector<unsigned int> NumberList;

// Holds a comma list of numbers in m_radix, each within m_min..m_max inclusive; an empty text is a
// valid empty list.
class NumberListConvertor : public IConvertor {
public:
    NumberListConvertor(unsigned int radix, unsigned int min, unsigned int max)
        : m_radix(radix), m_min(min), m_max(max) {}

    string toString(void const* value) override {
        NumberList const& list = *static_cast<NumberList const*>(value);
        string text;
        for (unsigned int i = 0; i < list.size(); ++i) {
            if (i != 0)
                text += ',';
            // Commas without blanks, which parse accepts back.
            text += number2string(list[i], m_radix);
        }
        return text;
    }
    // Rejected text empties the list.
    void fromString(void* value, string const& text) override {
        NumberList* list = static_cast<NumberList*>(value);
        // parse clears the list before filling it, so valid text rebuilds it in place.
        if (!isValid(text) || !parse(text, *list))
            list->clear();
    }
    bool isValid(string const& text) override {
        NumberList list;
        if (!parse(text, list))
            return false;
        // Each number is checked against both inclusive bounds; an empty list passes.
        for (unsigned int i = 0; i < list.size(); ++i)
            if (list[i] < m_min || list[i] > m_max)
                return false;
        return true;
    }
    bool hasValue(void const* value) override {
        return !static_cast<NumberList const*>(value)->empty();
    }
    void setDefault(void* value) override { static_cast<NumberList*>(value)->clear(); }
    string describe() override { return "list of numbers"; }
    bool less(void const* a, void const* b) override {
        NumberList const& x = *static_cast<NumberList const*>(a);
        NumberList const& y = *static_cast<NumberList const*>(b);
        // Lexicographic: {1,2} sorts before {1,3}, and {1} before {1,2}.
        unsigned int n = x.size() < y.size() ? x.size() : y.size();
        for (unsigned int i = 0; i < n; ++i)
            if (x[i] != y[i])
                return x[i] < y[i];
        return x.size() < y.size();
    }

private:
    // Numbers in a comma list.
    bool parse(string const& text, NumberList& list) const {
        list.clear();
        return readCommaList(text, [&](char const*& p, char const* end) {
            unsigned int v;
            // Each item may carry a '+' and, in radix 16, a "0x": "0x1F, +2" gives 31 and 2.
            if (!scanRadixNumber(p, end, m_radix, v))
                return false;
            list.push_back(v);
            return true;
        });
    }

    unsigned int m_radix;
    unsigned int m_min;
    unsigned int m_max;
};

// Holds a RangeList as two parallel vectors of equal length, each end not below its start; names
// from m_names may stand for single values, and m_noneFirst..m_noneLast is the range that counts
// as unset.
class RangeListConvertor : public IConvertor {
public:
    RangeListConvertor(unsigned int radix, unsigned int min, unsigned int max,
                       unsigned int noneFirst, unsigned int noneLast, IEnum* names)
        : m_radix(radix), m_min(min), m_max(max), m_noneFirst(noneFirst), m_noneLast(noneLast),
          m_names(names) {}

    // A named single value prints as its name. A range keeps its numbers even
    // when its start is named, so that reading the text back keeps its end.
    string toString(void const* value) override {
        RangeList const& list = *static_cast<RangeList const*>(value);
        string text;
        for (unsigned int i = 0; i < list.starts.size(); ++i) {
            if (i != 0)
                text += ',';
            unsigned int start = list.starts[i];
            unsigned int end = list.ends[i];
            string name;
            // Only a non-empty name that m_names returns replaces the number; m_names may be null,
            // and then every item prints as numbers.
            if (start == end && m_names && m_names->getName(start, &name) && !name.empty()) {
                text += name;
                continue;
            }
            text += number2string(start, m_radix);
            if (end != start)
                text += "-" + number2string(end, m_radix);
        }
        return text;
    }
    // Rejected text empties both vectors.
    void fromString(void* value, string const& text) override {
        RangeList* list = static_cast<RangeList*>(value);
        // parse clears both vectors first, so valid text rebuilds them in place.
        if (!isValid(text) || !parse(text, *list)) {
            list->starts.clear();
            list->ends.clear();
        }
    }
    bool isValid(string const& text) override {
        RangeList list;
        if (!parse(text, list))
            return false;
        for (unsigned int i = 0; i < list.starts.size(); ++i)
            if (!inRange(list.starts[i]) || !inRange(list.ends[i]))
                return false;
        return true;
    }
    bool hasValue(void const* value) override {
        RangeList const& list = *static_cast<RangeList const*>(value);
        unsigned int count = list.starts.size();
        // No items is no value and several always are one; a single item is no value only when it
        // is exactly the none range, and only when noneFirst and noneLast differ.
        if (count != 1)
            return count > 1;
        return m_noneFirst == m_noneLast || list.starts[0] != m_noneFirst ||
               list.ends[0] != m_noneLast;
    }
    void setDefault(void* value) override {
        RangeList* list = static_cast<RangeList*>(value);
        list->starts.clear();
        list->ends.clear();
        // Equal none bounds give an empty default, matching hasValue; bounds 0 and 255 give the
        // one range 0..255, which hasValue reports as unset.
        if (m_noneFirst != m_noneLast) {
            list->starts.push_back(m_noneFirst);
            list->ends.push_back(m_noneLast);
        }
    }
    string describe() override { return "list of ranges"; }
    bool less(void const* a, void const* b) override {
        RangeList const& x = *static_cast<RangeList const*>(a);
        RangeList const& y = *static_cast<RangeList const*>(b);
        // Compares (start, end) pairs in order, and a list that is a prefix of the other sorts
        // first.
        unsigned int n = x.starts.size() < y.starts.size() ? x.starts.size() : y.starts.size();
        for (unsigned int i = 0; i < n; ++i) {
            if (x.starts[i] != y.starts[i])
                return x.starts[i] < y.starts[i];
            if (x.ends[i] != y.ends[i])
                return x.ends[i] < y.ends[i];
        }
        return x.starts.size() < y.starts.size();
    }

private:
    // Both bounds are inclusive.
    bool inRange(unsigned int v) const { return v >= m_min && v <= m_max; }

    // The first name, in the enumeration's order, that starts the text and is
    // followed by its end, a comma or a blank.
    bool matchName(char const* p, char const* end, unsigned int& value,
                   unsigned int& length) const {
        // Names are tried in the order getValues returns them; for the text "only", a name "on" is
        // skipped because 'l' follows it, and a later "only" matches.
        vector<unsigned int> values;
        m_names->getValues(values);
        unsigned int available = static_cast<unsigned int>(end - p);
        for (unsigned int i = 0; i < values.size(); ++i) {
            string name;
            if (!m_names->getName(values[i], &name) || name.empty())
                continue;
            unsigned int n = name.length();
            if (n > available || string(p, n) != name)
                continue;
            // The n < available test keeps p[n] inside the text. A following hyphen also fails the
            // match, so a name cannot start a range and the item is tried as a number instead.
            if (n < available && p[n] != ',' && !isBlank(p[n]))
                continue;
            value = values[i];
            length = n;
            return true;
        }
        return false;
    }

    // A comma list of items: a name, a number, or two numbers joined by a
    // hyphen whose end is not below its start. A trailing hyphen is not
    // accepted.
    bool parse(string const& text, RangeList& list) const {
        list.starts.clear();
        list.ends.clear();
        return readCommaList(text, [&](char const*& p, char const* end) {
            unsigned int first, last, length;
            // Names are tried before numbers, so a name spelled entirely in digits of the radix is
            // read as that name and never as the number.
            if (m_names && matchName(p, end, first, length)) {
                p += length;
                last = first;
            } else {
                if (!scanRadixNumber(p, end, m_radix, first))
                    return false;
                last = first;
                // Blanks may surround the hyphen: "3 - 7" gives 3..7, while "7-3" fails the order
                // test.
                p = skipBlanks(p, end);
                if (p != end && *p == '-') {
                    p = skipBlanks(p + 1, end);
                    if (!scanRadixNumber(p, end, m_radix, last) || last < first)
                        return false;
                }
            }
            // Pushing both together keeps the vectors the same length, which toString, isValid and
            // less rely on when indexing by the size of starts.
            list.starts.push_back(first);
            list.ends.push_back(last);
            return true;
        });
    }

    unsigned int m_radix;
    unsigned int m_min;
    unsigned int m_max;
    unsigned int m_noneFirst;
    unsigned int m_noneLast;
    Reference<IEnum> m_names;
};

} // namespace

// Each factory returns a newly allocated convertor holding its arguments as given; text is read
// with the radix passed through usableRadix.
IConvertor* rangeConvertor(unsigned int radix, unsigned int min, unsigned int max, bool shortForm) {
    return new RangeConvertor(radix, min, max, shortForm);
}

IConvertor* signedRangeConvertor(int min, int max) {
    return new SignedRangeConvertor(min, max);
}

IConvertor* numberListConvertor(unsigned int radix, unsigned int min, unsigned int max) {
    return new NumberListConvertor(radix, min, max);
}

// names may be null, and then items are read and printed only as numbers.
IConvertor* rangeListConvertor(unsigned int radix, unsigned int min, unsigned int max,
                               unsigned int noneFirst, unsigned int noneLast, IEnum* names) {
    return new RangeListConvertor(radix, min, max, noneFirst, noneLast, names);
}
