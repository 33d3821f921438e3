// The filter factories of texts, converted texts, enumerations, bit sets,
// booleans and flags (see filter_factories.h).
#include "values/filter_factories.h"

#include "values/convertor.h"
#include "values/enum_convertors.h"
#include "values/filter_base.h"
#include "uik/enumeration.h"

#include <ctype.h>

namespace {

// The text kinds offer all four operators, bit sets only the contains pair, and booleans and flags
// only "is".
const unsigned int TEXT_OPERATORS[] = {FILTER_CONTAINS, FILTER_CONTAINS_NOT, FILTER_IS,
                                       FILTER_IS_NOT};
const unsigned int SET_OPERATORS[] = {FILTER_CONTAINS, FILTER_CONTAINS_NOT};
const unsigned int IS_ONLY[] = {FILTER_IS};

// tolower gets the byte as unsigned char, because tolower accepts only values representable as
// unsigned char or EOF; a negative char would fall outside that range.
char lowered(char c) {
    return static_cast<char>(tolower(static_cast<unsigned char>(c)));
}

// Whether the field, lower-cased, holds lowerText at at; without a lowered
// copy of the field, since a filter tests every row of a table.
bool lowerMatchAt(string const& field, unsigned int at, string const& lowerText) {
    // The caller keeps at plus the pattern length within the field. The pattern was lower-cased
    // once in TextFilter, so only field bytes are lowered here.
    for (unsigned int i = 0; i < lowerText.length(); ++i)
        if (lowered(field[at + i]) != lowerText[i])
            return false;
    return true;
}

// "contains" and "is" with the field lower-cased, and their negations.
bool matchText(unsigned int op, string const& field, string const& lowerText) {
    bool hit = false;
    unsigned int n = lowerText.length();
    // Operators above FILTER_CONTAINS_NOT compare the whole field; the others try every offset.
    // With empty text, "contains" hits any field at offset 0, and "is" hits only empty fields.
    if (op > FILTER_CONTAINS_NOT) {
        hit = field.length() == n && lowerMatchAt(field, 0, lowerText);
    } else {
        for (unsigned int at = 0; !hit && at + n <= field.length(); ++at)
            hit = lowerMatchAt(field, at, lowerText);
    }
    // A negative operator flips the result, so a hit fails "contains not".
    return hit != isNegativeOperator(op);
}

class TextFilter : public FieldFilter {
public:
    // The search text is lower-cased once at construction, so each row only lowers field bytes as
    // it compares them.
    TextFilter(member const& field, unsigned int op, string const& text)
        : FieldFilter(field), m_op(op), m_text(lowerCopy(text)) {}

protected:
    bool matchField(string const& fieldText) const { return matchText(m_op, fieldText, m_text); }

    unsigned int m_op;
    string m_text;
};

class StringFilter : public TextFilter {
public:
    using TextFilter::TextFilter;
    bool matches(void const* record) override { return matchField(fieldIn<string>(record)); }
};

class ConvertedStringFilter : public TextFilter {
public:
    ConvertedStringFilter(member const& field, unsigned int op, string const& text,
                          IConvertor* convertor)
        : TextFilter(field, op, text), m_convertor(convertor) {}
    bool matches(void const* record) override {
        // The match runs on the convertor's display text, so the filter sees what the column shows
        // rather than the raw value.
        return matchField(m_convertor->toString(m_field.in(record)));
    }

private:
    Reference<IConvertor> m_convertor;
};

// A value without a name passes only the negative operators.
class EnumFilter : public TextFilter {
public:
    EnumFilter(member const& field, unsigned int op, string const& text, IEnum* names)
        : TextFilter(field, op, text), m_names(names) {}
    bool matches(void const* record) override {
        string name;
        // With no enumeration, or a value that has no name, there is no text to match.
        if (!m_names || !m_names->getName(fieldIn<unsigned int>(record), &name))
            return isNegativeOperator(m_op);
        return matchField(name);
    }

private:
    Reference<IEnum> m_names;
};

enum TextKind { PLAIN_TEXT, CONVERTED_TEXT, ENUM_TEXT };

// One factory covers three text kinds, and m_kind picks the filter class. m_choices are offered as
// value choices, and for the enum kind they are also the names that get matched.
class TextFilterFactory : public FieldFilterFactory {
public:
    TextFilterFactory(member const& field, TextKind kind, IConvertor* convertor, IEnum* choices)
        : FieldFilterFactory(field), m_kind(kind), m_convertor(convertor), m_choices(choices) {}

    void addOperators(vector<unsigned int>& operators) override {
        appendOperators(operators, TEXT_OPERATORS);
    }
    IRowFilter* makeFilter(unsigned int op, string const& text) override {
        // Operators past FILTER_IS_NOT get no filter.
        if (op > FILTER_IS_NOT)
            return nullptr;
        switch (m_kind) {
        case PLAIN_TEXT:
            return new StringFilter(m_field.get(), op, text);
        case CONVERTED_TEXT:
            return new ConvertedStringFilter(m_field.get(), op, text, m_convertor);
        default:
            return new EnumFilter(m_field.get(), op, text, m_choices);
        }
    }
    IEnum* valueChoices() override { return m_choices; }

private:
    TextKind m_kind;
    Reference<IConvertor> m_convertor;
    Reference<IEnum> m_choices;
};

class SetFilter : public FieldFilter {
public:
    SetFilter(member const& field, bool wanted, unsigned int bit)
        : FieldFilter(field), m_wanted(wanted), m_bit(bit) {}
    // Bits past 31 are never set.
    bool matches(void const* record) override {
        // The bound check before the shift also keeps the shift below the 32-bit width.
        bool set = m_bit < 32 && (fieldIn<unsigned int>(record) >> m_bit & 1) != 0;
        return set == m_wanted;
    }

private:
    bool m_wanted;
    unsigned int m_bit;
};

class SetFilterFactory : public FieldFilterFactory {
public:
    SetFilterFactory(member const& field, IEnum* names)
        : FieldFilterFactory(field), m_names(names) {}

    void addOperators(vector<unsigned int>& operators) override {
        appendOperators(operators, SET_OPERATORS);
    }
    IRowFilter* makeFilter(unsigned int op, string const& text) override {
        unsigned int bit;
        // Returns null when the operator is not in the contains pair, when there are no names, or
        // when the text names no entry. The entry number string2enum gives is used as the bit
        // number.
        if (op > FILTER_CONTAINS_NOT || !m_names || !string2enum(text, m_names, &bit))
            return nullptr;
        // "contains" wants the bit set; "contains not" wants it clear.
        return new SetFilter(m_field.get(), op == FILTER_CONTAINS, bit);
    }
    IEnum* valueChoices() override { return m_names; }

private:
    Reference<IEnum> m_names;
};

// A null-terminated list for createEnum, with "no" first and "yes" second.
char const* g_noYes[] = {"no", "yes", nullptr};

class BoolFilter : public FieldFilter {
public:
    BoolFilter(member const& field, bool wanted) : FieldFilter(field), m_wanted(wanted) {}
    bool matches(void const* record) override {
        // The field is read as one byte, and any non-zero byte counts as yes.
        return (fieldIn<unsigned char>(record) != 0) == m_wanted;
    }

private:
    bool m_wanted;
};

class BoolFilterFactory : public FieldFilterFactory {
public:
    BoolFilterFactory(member const& field, bool inverted)
        : FieldFilterFactory(field), m_inverted(inverted) {}

    void addOperators(vector<unsigned int>& operators) override {
        appendOperators(operators, IS_ONLY);
    }
    // The operator is not looked at.
    IRowFilter* makeFilter(unsigned int, string const& text) override {
        bool answer;
        // The text is lower-cased before parsing, whereas the flag factory parses it as typed.
        if (!parseYesNo(lowerCopy(text), answer))
            return nullptr;
        // inverted flips the answer: when inverted is true, "yes" matches a zero byte.
        return new BoolFilter(m_field.get(), answer != m_inverted);
    }
    // Each call builds a new enumeration from g_noYes.
    IEnum* valueChoices() override { return createEnum(g_noYes); }

private:
    bool m_inverted;
};

class FlagFilter : public FieldFilter {
public:
    FlagFilter(member const& field, unsigned int value, bool equal)
        : FieldFilter(field), m_value(value), m_equal(equal) {}
    bool matches(void const* record) override {
        // "yes" matches only fields equal to m_value in every bit; "no" matches all other fields.
        return (fieldIn<unsigned int>(record) == m_value) == m_equal;
    }

private:
    unsigned int m_value;
    bool m_equal;
};

class FlagFilterFactory : public FieldFilterFactory {
public:
    FlagFilterFactory(member const& field, unsigned int value)
        : FieldFilterFactory(field), m_value(value) {}

    void addOperators(vector<unsigned int>& operators) override {
        appendOperators(operators, IS_ONLY);
    }
    // The text as typed; the operator is not looked at.
    IRowFilter* makeFilter(unsigned int, string const& text) override {
        bool answer;
        if (!parseYesNo(text, answer))
            return nullptr;
        return new FlagFilter(m_field.get(), m_value, answer);
    }
    IEnum* valueChoices() override { return createEnum(g_noYes); }

private:
    unsigned int m_value;
};

} // namespace

IFilterFactory* stringFilterFactory(member const& field, IEnum* choices) {
    // Plain string fields need no convertor; the choices are only offered.
    return new TextFilterFactory(field, PLAIN_TEXT, nullptr, choices);
}

IFilterFactory* convertedStringFilterFactory(member const& field, IConvertor* convertor,
                                             IEnum* choices) {
    return new TextFilterFactory(field, CONVERTED_TEXT, convertor, choices);
}

IFilterFactory* enumFilterFactory(member const& field, IEnum* names) {
    // The names are both matched and offered as choices.
    return new TextFilterFactory(field, ENUM_TEXT, nullptr, names);
}

IFilterFactory* setFilterFactory(member const& field, IEnum* names) {
    return new SetFilterFactory(field, names);
}

IFilterFactory* boolFilterFactory(member const& field, bool inverted) {
    return new BoolFilterFactory(field, inverted);
}

IFilterFactory* flagFilterFactory(member const& field, unsigned int value) {
    return new FlagFilterFactory(field, value);
}
