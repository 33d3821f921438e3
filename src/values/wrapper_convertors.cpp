// The optional, none-blank, double-field and display wrapper convertors (see
// wrapper_convertors.h).
#include "values/wrapper_convertors.h"

#include "values/accessor.h"
#include "values/held_member.h"
#include "values/notifier_join.h"

namespace {

// The first byte of the stored value is the presence flag; any nonzero byte counts as present,
// while setPresence writes only 0 or 1.
unsigned char presenceOf(void const* value) {
    return *static_cast<unsigned char const*>(value);
}
void setPresence(void* value, bool present) {
    *static_cast<unsigned char*>(value) = present ? 1 : 0;
}

// Wraps a value that carries a presence byte beside an inner part: m_member locates that part
// within the value, and m_inner converts it; an absent value shows as empty text.
class OptionalConvertor : public IConvertor {
public:
    OptionalConvertor(member const& inner, IConvertor* convertor, bool emptyIsAbsent)
        : m_member(inner), m_inner(convertor), m_emptyIsAbsent(emptyIsAbsent) {}

    string toString(void const* value) override {
        return presenceOf(value) ? m_inner->toString(m_member.in(value)) : string();
    }
    void fromString(void* value, string const& text) override {
        // Presence follows the text only when m_emptyIsAbsent is set, and then empty text clears
        // it; otherwise any text, even empty, marks the value present. The inner part reads the
        // text in both cases.
        setPresence(value, !m_emptyIsAbsent || !text.empty());
        m_inner->fromString(m_member.in(value), text);
    }
    bool isValid(string const& text) override { return m_inner->isValid(text); }
    bool readsText() override { return m_inner->readsText(); }
    bool hasValue(void const* value) override { return presenceOf(value) != 0; }
    bool isNone(void const* value) override { return presenceOf(value) == 0; }
    void setDefault(void* value) override {
        // The default is present unless empty means absent, matching what fromString does with
        // empty text.
        setPresence(value, !m_emptyIsAbsent);
        m_inner->setDefault(m_member.in(value));
    }
    void setNone(void* value) override {
        setPresence(value, false);
        m_inner->setNone(m_member.in(value));
    }
    string describe() override { return m_inner->describe(); }
    Notifier* getNotifier() override { return m_inner->getNotifier(); }
    // Absent sorts before present, and two absent values compare equal, which keeps the order
    // strict.
    bool less(void const* a, void const* b) override {
        if (presenceOf(a) && presenceOf(b))
            return m_inner->less(m_member.in(a), m_member.in(b));
        return !presenceOf(a) && presenceOf(b);
    }

private:
    HeldMember m_member;
    Reference<IConvertor> m_inner;
    bool m_emptyIsAbsent;
};

// Shows a value that has none as empty text and reads empty text back as the inner default, so a
// blank field stands for no value.
class NoneBlankConvertor : public IConvertor {
public:
    explicit NoneBlankConvertor(IConvertor* inner) : m_inner(inner) {}

    string toString(void const* value) override {
        return m_inner->hasValue(value) ? m_inner->toString(value) : string();
    }
    void fromString(void* value, string const& text) override {
        if (text.empty())
            m_inner->setDefault(value);
        else
            m_inner->fromString(value, text);
    }
    // Empty text is valid whatever the inner grammar says, because fromString turns it into the
    // default.
    bool isValid(string const& text) override { return text.empty() || m_inner->isValid(text); }
    bool readsText() override { return m_inner->readsText(); }
    bool hasValue(void const* value) override { return m_inner->hasValue(value); }
    bool isNone(void const* value) override { return !m_inner->hasValue(value); }
    void setDefault(void* value) override { m_inner->setDefault(value); }
    string describe() override { return m_inner->describe(); }
    Notifier* getNotifier() override { return m_inner->getNotifier(); }
    bool less(void const* a, void const* b) override { return m_inner->less(a, b); }

private:
    Reference<IConvertor> m_inner;
};

// Two members of one value shown as one text, first part, separator, second part; each part has
// its own convertor, and the first part leads the sort order.
class DoubleFieldConvertor : public IConvertor {
public:
    DoubleFieldConvertor(member const& first, IConvertor* firstConvertor, member const& second,
                         IConvertor* secondConvertor, string const& separator)
        : m_first(first), m_firstConvertor(firstConvertor), m_second(second),
          m_secondConvertor(secondConvertor), m_separator(separator) {}

    // The separator goes before every non-empty second text, also after an
    // empty first one: the text then reads back into the second part.
    string toString(void const* value) override {
        string a = m_firstConvertor->toString(m_first.in(value));
        string b = m_secondConvertor->toString(m_second.in(value));
        // Example with separator " / ": parts "a" and "" give "a"; parts "" and "b" give " / b",
        // which split reads back as "" and "b".
        if (!b.empty())
            a += m_separator;
        return a + b;
    }
    // A part that only shows its value (a fixed prefix, an age) keeps it:
    // the parts that read text are edited, and the field is read-only only
    // when none does.
    void fromString(void* value, string const& text) override {
        string a, b;
        split(text, a, b);
        // A part whose convertor does not read text is left untouched, whatever stands in its
        // place in the edited text.
        if (m_firstConvertor->readsText())
            m_firstConvertor->fromString(m_first.in(value), a);
        if (m_secondConvertor->readsText())
            m_secondConvertor->fromString(m_second.in(value), b);
    }
    bool isValid(string const& text) override {
        string a, b;
        split(text, a, b);
        // A part that does not read text counts as valid whatever text stands in its place.
        return (!m_firstConvertor->readsText() || m_firstConvertor->isValid(a)) &&
               (!m_secondConvertor->readsText() || m_secondConvertor->isValid(b));
    }
    bool readsText() override {
        return m_firstConvertor->readsText() || m_secondConvertor->readsText();
    }
    bool hasValue(void const* value) override {
        return m_firstConvertor->hasValue(m_first.in(value)) ||
               m_secondConvertor->hasValue(m_second.in(value));
    }
    void setDefault(void* value) override {
        m_firstConvertor->setDefault(m_first.in(value));
        m_secondConvertor->setDefault(m_second.in(value));
    }
    string describe() override { return "double field"; }
    Notifier* getNotifier() override {
        // Returns what the m_notifier member makes of the two parts' notifiers; that member lives
        // as long as this convertor.
        return m_notifier.get(m_firstConvertor->getNotifier(), m_secondConvertor->getNotifier());
    }
    bool less(void const* a, void const* b) override {
        // Lexicographic: the first part decides, and the second part matters only when neither
        // first part is less.
        if (m_firstConvertor->less(m_first.in(a), m_first.in(b)))
            return true;
        if (m_firstConvertor->less(m_first.in(b), m_first.in(a)))
            return false;
        return m_secondConvertor->less(m_second.in(a), m_second.in(b));
    }

private:
    // At the first separator; without one the whole text is the first part.
    void split(string const& text, string& a, string& b) const {
        // Only the first occurrence splits, so the second part may itself contain the separator;
        // with an empty separator the whole text is the first part.
        unsigned int at = m_separator.empty() ? string::npos : text.find(m_separator);
        if (at == string::npos) {
            a = text;
            b = string();
        } else {
            a = text.substr(0, at);
            b = text.substr(at + m_separator.length());
        }
    }

    HeldMember m_first;
    Reference<IConvertor> m_firstConvertor;
    HeldMember m_second;
    Reference<IConvertor> m_secondConvertor;
    string m_separator;
    NotifierJoin m_notifier;
};

// The common part of the wrappers that only show values.
class DisplayOnly : public IConvertor {
public:
    // Edits are dropped and every text is invalid, so a field over these wrappers cannot be
    // changed; because readsText is false, DoubleFieldConvertor also skips such a part when
    // reading text.
    void fromString(void*, string const&) override {}
    bool isValid(string const&) override { return false; }
    bool readsText() override { return false; }
};

// The value is a TristateEntry, and the same pointer also goes to the inner convertor unchanged.
bool negatedOf(void const* value) {
    return static_cast<TristateEntry const*>(value)->negated;
}

class TristateConvertor : public DisplayOnly {
public:
    explicit TristateConvertor(IConvertor* inner) : m_inner(inner) {}

    string toString(void const* value) override {
        string text = m_inner->toString(value);
        // A negated entry shows with a leading "!", e.g. "!x" for x.
        return negatedOf(value) ? "!" + text : text;
    }
    bool hasValue(void const* value) override {
        // A negated entry counts as having a value even when its inner part has none.
        return negatedOf(value) || m_inner->hasValue(value);
    }
    // There is no default to set, since the wrapper only shows values.
    void setDefault(void*) override {}
    string describe() override { return m_inner->describe(); }
    Notifier* getNotifier() override { return m_inner->getNotifier(); }
    // Plain entries before negated ones.
    bool less(void const* a, void const* b) override {
        if (negatedOf(a) != negatedOf(b))
            return !negatedOf(a);
        return m_inner->less(a, b);
    }

private:
    Reference<IConvertor> m_inner;
};

// The fixed text goes before the value and is taken off again when an
// edited text reads back, so the prefix reads text exactly when its inner
// value does.
class PrefixConvertor : public IConvertor {
public:
    PrefixConvertor(member const& inner, IConvertor* convertor, string const& prefix,
                    bool hideWhenEmpty)
        : m_member(inner), m_inner(convertor), m_prefix(prefix), m_hideWhenEmpty(hideWhenEmpty) {}

    string toString(void const* value) override {
        void const* inner = m_member.in(value);
        // With hideWhenEmpty, an inner part without a value shows neither the prefix nor inner
        // text, so the field is blank rather than showing a bare prefix.
        if (m_hideWhenEmpty && !m_inner->hasValue(inner))
            return string();
        return m_prefix + m_inner->toString(inner);
    }
    void fromString(void* value, string const& text) override {
        m_inner->fromString(m_member.in(value), withoutPrefix(text));
    }
    bool isValid(string const& text) override { return m_inner->isValid(withoutPrefix(text)); }
    bool readsText() override { return m_inner->readsText(); }
    bool hasValue(void const* value) override { return m_inner->hasValue(m_member.in(value)); }
    void setDefault(void* value) override { m_inner->setDefault(m_member.in(value)); }
    string describe() override { return m_inner->describe(); }
    Notifier* getNotifier() override { return m_inner->getNotifier(); }
    bool less(void const* a, void const* b) override {
        return m_inner->less(m_member.in(a), m_member.in(b));
    }

private:
    string withoutPrefix(string const& text) const {
        unsigned int length = m_prefix.length();
        // Only an exact leading copy is taken off; text without the prefix goes to the inner
        // convertor unchanged, so the value may be typed without it.
        if (text.length() >= length && text.substr(0, length) == m_prefix)
            return text.substr(length);
        return text;
    }

    HeldMember m_member;
    Reference<IConvertor> m_inner;
    string m_prefix;
    bool m_hideWhenEmpty;
};

// Edited text reads back through the inner convertor once the unit that
// toString appended is taken off again.
class PostfixConvertor : public IConvertor {
public:
    PostfixConvertor(IConvertor* inner, string const& postfix)
        : m_inner(inner), m_postfix(postfix) {}

    // No blank is inserted here; the postfix carries its own leading blanks, e.g. " s" turns "17"
    // into "17 s".
    string toString(void const* value) override { return m_inner->toString(value) + m_postfix; }
    void fromString(void* value, string const& text) override {
        m_inner->fromString(value, withoutPostfix(text));
    }
    bool isValid(string const& text) override { return m_inner->isValid(withoutPostfix(text)); }
    bool readsText() override { return m_inner->readsText(); }
    bool hasValue(void const* value) override { return m_inner->hasValue(value); }
    void setDefault(void* value) override { m_inner->setDefault(value); }
    string describe() override { return m_inner->describe(); }
    Notifier* getNotifier() override { return m_inner->getNotifier(); }
    bool less(void const* a, void const* b) override { return m_inner->less(a, b); }

private:
    // The postfix as written, or without its leading blanks (a user may type
    // "17s" for " s"), and the blanks before it.
    string withoutPostfix(string const& text) const {
        // Example with postfix " s": "17s " and "17 s" both become "17"; with a postfix made only
        // of blanks, only the trailing blanks are trimmed.
        string unit = m_postfix;
        while (!unit.empty() && unit[0] == ' ')
            unit.erase(0, 1);
        string inner = text;
        while (!inner.empty() && inner[inner.length() - 1] == ' ')
            inner.erase(inner.length() - 1);
        // The unit is taken off only at the very end of the text, and only once.
        if (!unit.empty() && inner.length() >= unit.length() &&
            inner.substr(inner.length() - unit.length()) == unit) {
            inner.erase(inner.length() - unit.length());
            while (!inner.empty() && inner[inner.length() - 1] == ' ')
                inner.erase(inner.length() - 1);
        }
        return inner;
    }

    Reference<IConvertor> m_inner;
    string m_postfix;
};

// The pieces of a joined array text: split at commas, blanks trimmed; the
// empty text is the empty array.
vector<string> arrayPieces(string const& text) {
    vector<string> pieces;
    unsigned int start = 0;
    bool blank = true;
    // A text made only of spaces and tabs is the empty array, not one empty piece.
    for (unsigned int i = 0; i < text.length(); ++i)
        if (text[i] != ' ' && text[i] != '\t')
            blank = false;
    if (blank)
        return pieces;
    for (;;) {
        // Every comma splits, so "a, ,b" gives "a", "" and "b", and a trailing comma adds a last
        // empty piece.
        unsigned int comma = text.find(',', start);
        unsigned int end = comma == string::npos ? text.length() : comma;
        unsigned int from = start;
        while (from < end && (text[from] == ' ' || text[from] == '\t'))
            ++from;
        unsigned int to = end;
        while (to > from && (text[to - 1] == ' ' || text[to - 1] == '\t'))
            --to;
        pieces.push_back(text.substr(from, to - from));
        if (comma == string::npos)
            return pieces;
        start = comma + 1;
    }
}

// The joined text reads back element by element, so an array field can be
// edited as one line.
class ArrayConvertor : public IConvertor {
public:
    ArrayConvertor(IAccessor* accessor, IConvertor* element, bool skipEmpty)
        : m_accessor(accessor), m_element(element), m_skipEmpty(skipEmpty) {}

    void fromString(void* value, string const& text) override {
        // The array is cleared first, so the text replaces every element; each piece is read into
        // a fresh scratch element, which is then appended.
        m_accessor->clear(value);
        vector<string> pieces = arrayPieces(text);
        for (string const& piece : pieces) {
            ScratchElement element(m_accessor);
            m_element->fromString(element.get(), piece);
            m_accessor->append(value, element.get());
        }
    }
    bool isValid(string const& text) override {
        // Valid only when each piece is valid for the element convertor; a blank text has no
        // pieces and is valid.
        vector<string> pieces = arrayPieces(text);
        for (string const& piece : pieces)
            if (!m_element->isValid(piece))
                return false;
        return true;
    }
    bool readsText() override { return m_element->readsText(); }

    string toString(void const* value) override {
        unsigned int n = m_accessor->count(value);
        // One scratch element is reused for every index.
        ScratchElement element(m_accessor);
        string text;
        bool written = false;
        for (unsigned int i = 0; i < n; ++i) {
            m_accessor->get(value, i, element.get());
            // With m_skipEmpty, elements without a value are left out; written tracks whether any
            // text came before, so no stray ", " appears for them.
            if (m_skipEmpty && !m_element->hasValue(element.get()))
                continue;
            if (written)
                text += ", ";
            text += m_element->toString(element.get());
            written = true;
        }
        return text;
    }
    // Any element counts here, even one that toString would skip.
    bool hasValue(void const* value) override { return m_accessor->count(value) > 0; }
    // Setting the default leaves the array as it is.
    void setDefault(void*) override {}
    string describe() override { return m_element->describe(); }
    Notifier* getNotifier() override { return m_element->getNotifier(); }
    // Element by element; a shorter array that agrees so far comes first.
    bool less(void const* a, void const* b) override {
        // Example: [1, 2] sorts before [1, 3] at the second element and before [1, 2, 3] by
        // length; equal arrays are not less.
        unsigned int countA = m_accessor->count(a);
        unsigned int countB = m_accessor->count(b);
        unsigned int n = countA < countB ? countA : countB;
        ScratchElement x(m_accessor);
        ScratchElement y(m_accessor);
        for (unsigned int i = 0; i < n; ++i) {
            m_accessor->get(a, i, x.get());
            m_accessor->get(b, i, y.get());
            if (m_element->less(x.get(), y.get()))
                return true;
            if (m_element->less(y.get(), x.get()))
                return false;
        }
        return countA < countB;
    }
    unsigned int category(void const* value) override {
        // Category and category name follow the first element; an empty array gives NO_CATEGORY
        // and an empty name.
        if (m_accessor->count(value) == 0)
            return NO_CATEGORY;
        ScratchElement element(m_accessor);
        m_accessor->get(value, 0, element.get());
        return m_element->category(element.get());
    }
    string categoryName(void const* value) override {
        if (m_accessor->count(value) == 0)
            return string();
        ScratchElement element(m_accessor);
        m_accessor->get(value, 0, element.get());
        return m_element->categoryName(element.get());
    }

private:
    Reference<IAccessor> m_accessor;
    Reference<IConvertor> m_element;
    bool m_skipEmpty;
};

// The member that the two-argument prefixConvertor hands to PrefixConvertor; init builds it from 0
// and a null pointer.
member atStart() {
    member m;
    init(m, 0, nullptr);
    return m;
}

} // namespace

// Each factory returns a new convertor, which holds the convertors it is given through Reference
// members.
IConvertor* optionalConvertor(member const& inner, IConvertor* convertor, bool emptyIsAbsent) {
    return new OptionalConvertor(inner, convertor, emptyIsAbsent);
}

IConvertor* noneBlankConvertor(IConvertor* inner) {
    return new NoneBlankConvertor(inner);
}

IConvertor* doubleFieldConvertor(member const& first, IConvertor* firstConvertor,
                                 member const& second, IConvertor* secondConvertor,
                                 string const& separator) {
    return new DoubleFieldConvertor(first, firstConvertor, second, secondConvertor, separator);
}

IConvertor* tristateConvertor(IConvertor* inner) {
    return new TristateConvertor(inner);
}

// This form wraps the value as a whole and never hides the prefix.
IConvertor* prefixConvertor(IConvertor* inner, string prefix) {
    return new PrefixConvertor(atStart(), inner, prefix, false);
}

IConvertor* prefixConvertor(member inner, IConvertor* convertor, string prefix,
                            bool hideWhenEmpty) {
    return new PrefixConvertor(inner, convertor, prefix, hideWhenEmpty);
}

IConvertor* postfixConvertor(IConvertor* inner, string const& postfix) {
    return new PostfixConvertor(inner, postfix);
}

IConvertor* arrayConvertor(IAccessor* accessor, IConvertor* element, bool skipEmpty) {
    return new ArrayConvertor(accessor, element, skipEmpty);
}
