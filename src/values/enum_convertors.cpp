// The enumeration, selection, named-number, set and boolean convertors and
// the enumeration combinators (see enum_convertors.h).
#include "values/enum_convertors.h"

#include "values/notifier_join.h"
#include "values/text_convertors.h"
#include "uik/enumeration.h"

namespace {

// The value fromString stores when the text names no entry.
const unsigned int NO_ENTRY = 0xFFFFFFFFu;

// Each enumeration-based value here is one unsigned 32-bit word at the start of the value.
unsigned int numberOf(void const* value) {
    return *static_cast<unsigned int const*>(value);
}

// Whether the enumeration lists the value (a name alone does not list it).
bool isListed(IEnum* names, unsigned int value) {
    // Without an enumeration nothing is listed, so hasValue is false and categoryName is empty.
    if (!names)
        return false;
    vector<unsigned int> values;
    names->getValues(values);
    for (unsigned int i = 0; i < values.size(); ++i)
        if (values[i] == value)
            return true;
    return false;
}

// The value's non-empty name.
bool nameOf(IEnum* names, unsigned int value, string& name) {
    // An empty name counts as no name, so displayText shows the plain inner text for such a value.
    return names && names->getName(value, &name) && !name.empty();
}

// With no enumeration the notifier is null, which means the texts never change.
Notifier* changeSourceOf(IEnum* names) {
    return names ? names->getChangeSource() : nullptr;
}

class EnumConvertor : public IConvertor {
public:
    // names may be null; toString then always shows "unknown" and isValid rejects every text.
    EnumConvertor(IEnum* names, unsigned int def, bool byValue)
        : m_names(names), m_def(def), m_byValue(byValue) {}

    // Answers ENUM_ID with the names, which may be null; id 210 and every other id go to the base.
    void* cast(unsigned int id) override {
        if (id == ENUM_ID)
            return m_names.get();
        return IConvertor::cast(id);
    }
    string toString(void const* value) override {
        string name;
        if (m_names && m_names->getName(numberOf(value), &name))
            return name;
        return "unknown";
    }
    // A text that names no entry stores NO_ENTRY, which hasValue reports as unset unless the
    // enumeration lists that number.
    void fromString(void* value, string const& text) override {
        unsigned int v;
        *static_cast<unsigned int*>(value) = string2enum(text, m_names, &v) ? v : NO_ENTRY;
    }
    bool isValid(string const& text) override {
        unsigned int v;
        return string2enum(text, m_names, &v);
    }
    bool hasValue(void const* value) override { return isListed(m_names, numberOf(value)); }
    void setDefault(void* value) override { *static_cast<unsigned int*>(value) = m_def; }
    string describe() override { return "selection"; }
    Notifier* getNotifier() override { return changeSourceOf(m_names); }
    // Unnamed values first, then named ones by the natural order of names.
    bool less(void const* a, void const* b) override {
        // Two unnamed values are never less than each other, so they form one run of equals at the
        // top of the order.
        if (m_byValue)
            return numberOf(a) < numberOf(b);
        string nameA, nameB;
        bool namedA = m_names && m_names->getName(numberOf(a), &nameA);
        bool namedB = m_names && m_names->getName(numberOf(b), &nameB);
        if (!namedA || !namedB)
            return !namedA && namedB;
        return naturalLess(nameA, nameB);
    }
    // The raw number is the group key, so each distinct value has its own group; an unlisted
    // value's group has an empty header.
    unsigned int category(void const* value) override { return numberOf(value); }
    string categoryName(void const* value) override {
        return isListed(m_names, numberOf(value)) ? toString(value) : string();
    }
    int textStyle(void const* value) override {
        // The style comes from the names, or is 0 (normal) when there are none.
        return m_names ? m_names->getStyle(numberOf(value)) : 0;
    }

private:
    Reference<IEnum> m_names;
    unsigned int m_def;
    bool m_byValue;
};

class SelectionConvertor : public IConvertor {
public:
    // Storage, display, order and grouping all go to the text convertor; only isValid narrows the
    // accepted texts to exact names. fromString checks nothing and relies on callers passing only
    // text that isValid accepted.
    explicit SelectionConvertor(IEnum* names)
        : m_names(names), m_text(textConvertor(0, 0xFFFFFFFFu, true)) {}

    string toString(void const* value) override { return m_text->toString(value); }
    void fromString(void* value, string const& text) override { m_text->fromString(value, text); }
    bool isValid(string const& text) override {
        unsigned int v;
        return string2enum(text, m_names, &v);
    }
    bool hasValue(void const* value) override { return m_text->hasValue(value); }
    void setDefault(void* value) override { m_text->setDefault(value); }
    string describe() override { return "selection"; }
    Notifier* getNotifier() override { return changeSourceOf(m_names); }
    bool less(void const* a, void const* b) override { return m_text->less(a, b); }
    unsigned int category(void const* value) override { return m_text->category(value); }
    string categoryName(void const* value) override { return m_text->categoryName(value); }

private:
    Reference<IEnum> m_names;
    Reference<IConvertor> m_text;
};

// The part of a "<number> (<name>)" text before the name.
bool numberPart(string const& text, string& part) {
    // Takes the text before the first " (": "12 (Ready)" yields "12". The name after it is not
    // checked against the names.
    unsigned int open = text.find(" (");
    if (open == string::npos)
        return false;
    part = text.substr(0, open);
    return true;
}

// This class is both a convertor and an enumeration. Because it answers ENUM_ID with itself, a
// value box lists the names' values by their full display texts.
class NamedNumberConvertor : public IConvertor, public IEnum {
public:
    NamedNumberConvertor(IEnum* names, IConvertor* inner) : m_names(names), m_inner(inner) {}

    void* cast(unsigned int id) override {
        if (id == ENUM_ID)
            return static_cast<IEnum*>(this);
        return IConvertor::cast(id);
    }

    // IConvertor
    string toString(void const* value) override {
        string text = displayText(numberOf(value));
        return text.empty() ? string("unknown") : text;
    }
    // The order of the attempts: a "<n> (<name>)" text goes to the inner as its number part; a
    // bare name stores its value; anything else goes to the inner whole. Example: if 5 is named
    // "Ready", then "5 (Ready)" is parsed by the inner as "5", "Ready" stores 5, and "7" is parsed
    // by the inner.
    void fromString(void* value, string const& text) override {
        string part;
        unsigned int v;
        if (numberPart(text, part))
            m_inner->fromString(value, part);
        else if (string2enum(text, m_names, &v))
            *static_cast<unsigned int*>(value) = v;
        else
            m_inner->fromString(value, text);
    }
    bool isValid(string const& text) override {
        string part;
        unsigned int v;
        if (numberPart(text, part))
            return m_inner->isValid(part);
        return string2enum(text, m_names, &v) || m_inner->isValid(text);
    }
    bool hasValue(void const* value) override { return m_inner->hasValue(value); }
    void setDefault(void* value) override { m_inner->setDefault(value); }
    void setNone(void* value) override { m_inner->setNone(value); }
    string describe() override { return m_inner->describe(); }
    Notifier* getNotifier() override {
        // Joins the names' notifier and the inner's through m_notifier, so a change of either
        // refreshes the texts.
        return m_notifier.get(changeSourceOf(m_names), m_inner->getNotifier());
    }
    bool less(void const* a, void const* b) override { return m_inner->less(a, b); }

    // IEnum: the names' values, named by their display texts.
    void getValues(vector<unsigned int>& values) override {
        if (m_names)
            m_names->getValues(values);
    }
    // Succeeds for every value, even an unlisted one, which then gets "unknown" when displayText
    // is empty. The number is passed as the inner's own value.
    bool getName(unsigned int value, string* name) override {
        if (name)
            *name = toString(&value);
        return true;
    }
    // The same notifier as the convertor, since the names are its display texts.
    Notifier* getChangeSource() override { return getNotifier(); }

private:
    // The inner text with the name after it; only the name (or nothing) when
    // the inner convertor rejects its own text.
    string displayText(unsigned int value) {
        // When the inner cannot read its own text, the result is only the name, or empty; toString
        // then shows "unknown".
        string text = m_inner->toString(&value);
        string name;
        if (!m_inner->isValid(text))
            return nameOf(m_names, value, name) ? name : string();
        // The text is parsed back so that the name is looked up by the value the text means.
        // normal starts as the value's own bits. Example: the inner shows 5 as "5", which parses
        // back to 5; with 5 named "Ready" the result is "5 (Ready)".
        unsigned int normal = value;
        m_inner->fromString(&normal, text);
        if (nameOf(m_names, normal, name))
            return text + " (" + name + ")";
        return text;
    }

    Reference<IEnum> m_names;
    Reference<IConvertor> m_inner;
    NotifierJoin m_notifier;
};

// Listed values show by their names, and all others by the fallback.
class EnumOrValueConvertor : public IConvertor {
public:
    EnumOrValueConvertor(IEnum* names, IConvertor* fallback)
        : m_names(names), m_fallback(fallback) {}

    string toString(void const* value) override {
        if (!isListed(m_names, numberOf(value)))
            return m_fallback->toString(value);
        string name;
        // A listed value whose name lookup fails shows "unknown".
        return m_names->getName(numberOf(value), &name) ? name : string("unknown");
    }
    void fromString(void* value, string const& text) override {
        unsigned int v;
        // Names win: a text that is both a name and a valid fallback text stores the named value.
        if (string2enum(text, m_names, &v))
            *static_cast<unsigned int*>(value) = v;
        else
            m_fallback->fromString(value, text);
    }
    bool isValid(string const& text) override {
        unsigned int v;
        return string2enum(text, m_names, &v) || m_fallback->isValid(text);
    }
    bool hasValue(void const* value) override {
        // A value is set when the fallback says so or when the names give it a name, even if the
        // fallback calls it unset. A null name pointer only asks whether a name exists.
        return m_fallback->hasValue(value) ||
               (m_names && m_names->getName(numberOf(value), nullptr));
    }
    void setDefault(void* value) override { m_fallback->setDefault(value); }
    void setNone(void* value) override { m_fallback->setNone(value); }
    string describe() override { return m_fallback->describe(); }
    Notifier* getNotifier() override {
        return m_notifier.get(changeSourceOf(m_names), m_fallback->getNotifier());
    }
    // The order is the fallback's, so named values sort by their numbers, not by their names.
    bool less(void const* a, void const* b) override { return m_fallback->less(a, b); }

private:
    Reference<IEnum> m_names;
    Reference<IConvertor> m_fallback;
    NotifierJoin m_notifier;
};

class SetConvertor : public IConvertor {
public:
    explicit SetConvertor(IEnum* names) : m_names(names) {}

    // Values of 32 and above have no bit in the mask and never show.
    string toString(void const* value) override {
        unsigned int mask = static_cast<SetMasks const*>(value)->set;
        string text;
        if (!m_names)
            return text;
        vector<unsigned int> values;
        m_names->getValues(values);
        for (unsigned int i = 0; i < values.size(); ++i) {
            unsigned int bit = values[i];
            // Names appear in the enumeration's order, not in bit order. Example: mask 0b101 with
            // names 0 "a", 1 "b" and 2 "c" gives "a c".
            if (bit >= 32 || !(mask >> bit & 1))
                continue;
            string name;
            if (!m_names->getName(bit, &name))
                name = "unknown";
            if (!text.empty())
                text += ' ';
            text += name;
        }
        return text;
    }
    void fromString(void*, string const&) override {}
    bool isValid(string const&) override { return false; }
    bool hasValue(void const*) override { return true; }
    void setDefault(void*) override {}
    string describe() override { return "set"; }
    Notifier* getNotifier() override { return changeSourceOf(m_names); }
    // Orders by the set bits minus the excluded bits, taken as an unsigned number; the excluded
    // bits do not change the text.
    bool less(void const* a, void const* b) override { return effective(a) < effective(b); }

private:
    static unsigned int effective(void const* value) {
        SetMasks const* masks = static_cast<SetMasks const*>(value);
        return masks->set & ~masks->excluded;
    }

    Reference<IEnum> m_names;
};

class BooleanConvertor : public IConvertor {
public:
    // Keeps the pointers themselves; both factories pass string literals.
    BooleanConvertor(char const* trueText, char const* falseText)
        : m_true(trueText), m_false(falseText) {}

    string toString(void const* value) override { return isTrue(value) ? m_true : m_false; }
    void fromString(void*, string const&) override {}
    bool isValid(string const&) override { return false; }
    bool hasValue(void const*) override { return true; }
    void setDefault(void*) override {}
    string describe() override { return "boolean"; }
    // Any non-zero byte is true, and false sorts before true.
    bool less(void const* a, void const* b) override { return !isTrue(a) && isTrue(b); }

private:
    static bool isTrue(void const* value) { return *static_cast<unsigned char const*>(value) != 0; }

    char const* m_true;
    char const* m_false;
};

// Both parts are used without null checks, so both must be non-null. A value that both list
// appears twice in getValues, and string2enum takes the first match.
class JoinedEnum : public IEnum {
public:
    JoinedEnum(IEnum* first, IEnum* second) : m_first(first), m_second(second) {}

    void getValues(vector<unsigned int>& values) override {
        m_first->getValues(values);
        m_second->getValues(values);
    }
    bool getName(unsigned int value, string* name) override {
        // When the first names the value, the second is not asked and the name is the first's.
        return m_first->getName(value, name) || m_second->getName(value, name);
    }
    string getDescription(unsigned int value) override {
        return owner(value)->getDescription(value);
    }
    int getStyle(unsigned int value) override { return owner(value)->getStyle(value); }
    Notifier* getChangeSource() override {
        return m_notifier.get(m_first->getChangeSource(), m_second->getChangeSource());
    }

private:
    IEnum* owner(unsigned int value) {
        // Description and style come from the first when it names the value. Otherwise they come
        // from the second, even if it does not name the value.
        return m_first->getName(value, nullptr) ? m_first.get() : m_second.get();
    }

    Reference<IEnum> m_first;
    Reference<IEnum> m_second;
    NotifierJoin m_notifier;
};

// The added value is listed first, so string2enum and value boxes find it before the inner's
// entries. If the inner also lists it, getName gives the added name.
class AddedEntryEnum : public IEnum {
public:
    AddedEntryEnum(IEnum* inner, unsigned int value, char const* name)
        : m_inner(inner), m_value(value), m_name(name ? name : "") {}

    void getValues(vector<unsigned int>& values) override {
        values.push_back(m_value);
        m_inner->getValues(values);
    }
    bool getName(unsigned int value, string* name) override {
        if (value != m_value)
            return m_inner->getName(value, name);
        if (name)
            *name = m_name;
        return true;
    }
    string getDescription(unsigned int value) override {
        // The added entry has no description and the normal style (0).
        return value == m_value ? string() : m_inner->getDescription(value);
    }
    int getStyle(unsigned int value) override {
        return value == m_value ? 0 : m_inner->getStyle(value);
    }
    Notifier* getChangeSource() override { return m_inner->getChangeSource(); }

private:
    Reference<IEnum> m_inner;
    unsigned int m_value;
    string m_name;
};

} // namespace

// Entries whose name lookup fails are skipped. value is written only on success, and a null value
// pointer just tests the text.
bool string2enum(string const& text, IEnum* names, unsigned int* value) {
    if (!names)
        return false;
    vector<unsigned int> values;
    names->getValues(values);
    for (unsigned int i = 0; i < values.size(); ++i) {
        string name;
        if (names->getName(values[i], &name) && name == text) {
            if (value)
                *value = values[i];
            return true;
        }
    }
    return false;
}

// Each factory returns a new object with a count of 0; the caller takes the first reference.
IConvertor* enumConvertor(IEnum* names, unsigned int def, bool byValue) {
    return new EnumConvertor(names, def, byValue);
}

IConvertor* selectionConvertor(IEnum* names) {
    return new SelectionConvertor(names);
}

IConvertor* namedNumberConvertor(IEnum* names, IConvertor* inner) {
    return new NamedNumberConvertor(names, inner);
}

IConvertor* enumOrValueConvertor(IEnum* names, IConvertor* fallback) {
    return new EnumOrValueConvertor(names, fallback);
}

IConvertor* setConvertor(IEnum* names) {
    return new SetConvertor(names);
}

IConvertor* yesNoConvertor() {
    return new BooleanConvertor("yes", "no");
}

IConvertor* negationConvertor() {
    // A true value shows "!", and a false one shows nothing.
    return new BooleanConvertor("!", "");
}

IEnum* joinEnums(IEnum* first, IEnum* second) {
    return new JoinedEnum(first, second);
}

IEnum* addEnumEntry(IEnum* inner, unsigned int value, char const* name) {
    return new AddedEntryEnum(inner, value, name);
}
