// The column kinds that show one text: the text base, plain and optional
// convertor columns, the password column, pairs and suffixes.
#include "widgets/column_kinds.h"

#include "values/convertor.h"
#include "values/held_member.h"
#include "values/hide_passwords.h"
#include "uik/dc.h"
#include "uik/gdi.h"
#include "uik/notifier.h"
#include "uik/tooltip.h"

namespace {

// The mask is the same fixed text for every value, so a masked cell's width does not depend on the
// password it hides.
char const PASSWORD_MASK[] = "*****";

// An empty text gives no tooltip window at all, so callers can pass overflow or hint text that may
// be empty without checking it first.
IWindow* tooltipOf(string const& text) {
    return text.empty() ? nullptr : createTooltip(text);
}

// A convertor's text of a field.
class TextColumn : public ATextColumn {
public:
    TextColumn(member const& field, IConvertor* convertor, bool leftAligned)
        : ATextColumn(leftAligned), m_field(field), m_convertor(convertor) {}

    // Joins the overflow text (present only when the cell clips it) and the convertor's hint for
    // the shown text, with a newline between them when both exist. For example, clipped "Long
    // name" and hint "Local" give "Long name\nLocal", and no tooltip appears when both are empty.
    IWindow* getTooltip(IBase*, IDC* dc, IObject* row, Point const&, Rect const& cell) override {
        string tip = overflowText(dc, row, cell);
        string hint = m_convertor->hint(toString(row));
        if (!hint.empty()) {
            if (!tip.empty())
                tip.append("\n");
            tip.append(hint);
        }
        return tooltipOf(tip);
    }
    // The plain column reports every row as having a value, while OptionalTextColumn asks the
    // convertor instead.
    bool isTailField() override { return true; }
    bool hasValue(IObject*) override { return true; }
    string toString(IObject* row) override { return m_convertor->toString(valueOf(row)); }
    bool less(IObject* a, IObject* b) override { return m_convertor->less(valueOf(a), valueOf(b)); }
    // The convertor may supply a numeric sort key for the field's value; whatever it returns is
    // passed on unchanged.
    bool orderKey(IObject* row, unsigned long long* key) override {
        return m_convertor->orderKey(valueOf(row), key);
    }
    Notifier* getNotifier(IObject*) override { return m_convertor->getNotifier(); }
    unsigned int getCategory(IObject* row) override { return m_convertor->category(valueOf(row)); }
    string getCategoryName(IObject* row) override {
        return m_convertor->categoryName(valueOf(row));
    }
    IFont* getFont(IObject* row) override {
        return getStyleFont(m_convertor->textStyle(valueOf(row)));
    }

protected:
    // The held member locates this column's field inside the row object, and the convertor gets
    // that field's address, not the row's.
    void const* valueOf(IObject* row) const { return m_field.in(static_cast<void const*>(row)); }

    HeldMember m_field;
    Reference<IConvertor> m_convertor;
};

// A field whose value may be absent: absent values show nothing.
class OptionalTextColumn : public TextColumn {
public:
    OptionalTextColumn(member const& field, IConvertor* convertor, bool leftAligned)
        : TextColumn(field, convertor, leftAligned) {}

    // An absent value paints nothing and returns 0 instead of calling the base paint.
    int paint(IDC* dc, IObject* row, Rect const& cell, Color background, string const& highlight,
              bool leftAligned) override {
        if (!hasValue(row))
            return 0;
        return TextColumn::paint(dc, row, cell, background, highlight, leftAligned);
    }
    bool isTailField() override { return false; }
    bool hasValue(IObject* row) override { return m_convertor->hasValue(valueOf(row)); }
    string toString(IObject* row) override {
        return hasValue(row) ? TextColumn::toString(row) : string();
    }
    IFont* getFont(IObject* row) override {
        // Absent values fall back to the default GUI font, because the convertor's text style is
        // only asked about present values.
        return hasValue(row) ? TextColumn::getFont(row) : getDefaultGUIFont();
    }
};

// Masks every value while Hide Passwords is on.
class PasswordColumn : public TextColumn {
public:
    PasswordColumn(member const& field, IConvertor* convertor)
        : TextColumn(field, convertor, true), m_hideEvent(getHidePasswordsEvent()) {}

    string toString(IObject* row) override {
        // While Hide Passwords is on, each row shows the same mask, whatever its stored value.
        return hidePasswords() ? string(PASSWORD_MASK) : TextColumn::toString(row);
    }
    bool less(IObject* a, IObject* b) override {
        // With passwords hidden, no row is less than another, so sorting cannot reveal the hidden
        // values' order.
        return !hidePasswords() && TextColumn::less(a, b);
    }
    // The order follows Hide Passwords, which a kept key would not.
    bool orderKey(IObject*, unsigned long long*) override { return false; }
    // Rows listen to the Hide Passwords event, not to the convertor, so cells repaint when the
    // setting flips.
    Notifier* getNotifier(IObject*) override { return m_hideEvent; }
    unsigned int getCategory(IObject* row) override {
        // Hidden passwords give no category, so grouping rows cannot expose equal passwords
        // either.
        return hidePasswords() ? NO_ROW_CATEGORY : TextColumn::getCategory(row);
    }
    string getCategoryName(IObject* row) override {
        return hidePasswords() ? string(PASSWORD_MASK) : TextColumn::getCategoryName(row);
    }

private:
    Reference<Notifier> m_hideEvent;
};

// Two columns' texts joined by a separator.
class PairColumn : public ATextColumn {
public:
    PairColumn(IColumn* first, IColumn* second, string const& separator)
        : ATextColumn(true), m_first(first), m_second(second), m_separator(separator) {}

    // The pair counts as a tail field if either part is one.
    bool isTailField() override { return m_first->isTailField() || m_second->isTailField(); }
    bool hasValue(IObject* row) override {
        return m_first->hasValue(row) || m_second->hasValue(row);
    }
    // An empty side drops the separator. With separator ", ": ("a", "") gives "a", ("", "b") gives
    // "b", and ("a", "b") gives "a, b".
    string toString(IObject* row) override {
        string a = m_first->toString(row);
        string b = m_second->toString(row);
        if (a.empty())
            return b;
        if (b.empty())
            return a;
        a.append(m_separator);
        a.append(b);
        return a;
    }
    // Orders by the first column and looks at the second only when neither row is less than the
    // other in the first. This is the usual lexicographic order built from two strict orders.
    bool less(IObject* a, IObject* b) override {
        if (m_first->less(a, b))
            return true;
        if (m_first->less(b, a))
            return false;
        return m_second->less(a, b);
    }
    // Rows refresh when either part's notifier fires.
    Notifier* getNotifier(IObject* row) override {
        return combineNotifiers(m_first->getNotifier(row), m_second->getNotifier(row));
    }
    // A pair of two columns offers no grouping of its own.
    unsigned int getCategory(IObject*) override { return NO_ROW_CATEGORY; }
    string getCategoryName(IObject*) override { return string(); }

private:
    Reference<IColumn> m_first;
    Reference<IColumn> m_second;
    string m_separator;
};

// An inner column's text with a suffix.
class SuffixColumn : public ATextColumn {
public:
    SuffixColumn(IColumn* inner, string const& suffix)
        : ATextColumn(true), m_inner(inner), m_suffix(suffix) {}

    bool isTailField() override { return m_inner->isTailField(); }
    bool hasValue(IObject* row) override { return m_inner->hasValue(row); }
    string toString(IObject* row) override { return withSuffix(m_inner->toString(row)); }
    bool less(IObject* a, IObject* b) override { return m_inner->less(a, b); }
    Notifier* getNotifier(IObject* row) override { return m_inner->getNotifier(row); }
    unsigned int getCategory(IObject* row) override { return m_inner->getCategory(row); }
    string getCategoryName(IObject* row) override {
        return withSuffix(m_inner->getCategoryName(row));
    }
    IFont* getFont(IObject* row) override { return m_inner->getFont(row); }

private:
    // The suffix is added only to non-empty text, so an empty inner value stays blank rather than
    // showing a lone suffix.
    string withSuffix(string text) const {
        if (!text.empty())
            text.append(m_suffix);
        return text;
    }

    Reference<IColumn> m_inner;
    string m_suffix;
};

} // namespace

int ATextColumn::paint(IDC* dc, IObject* row, Rect const& cell, Color background,
                       string const& highlight, bool leftAligned) {
    // The row's font must be selected before drawing, because drawCellText measures and draws with
    // whatever font the device context holds.
    dc->selectFont(getFont(row));
    // Text is left-aligned if either the caller asks for it or the column was built left-aligned.
    return drawCellText(dc, toString(row), cell, background, highlight,
                        leftAligned || m_leftAligned);
}

// Returns the full text only when, in the row's font, it is wider than the cell. Otherwise it
// returns an empty string, which tooltipOf turns into no tooltip.
string ATextColumn::overflowText(IDC* dc, IObject* row, Rect const& cell) {
    string text = toString(row);
    dc->selectFont(getFont(row));
    if (dc->getTextSize(text).x > cell.right - cell.left)
        return text;
    return string();
}

IWindow* ATextColumn::getTooltip(IBase*, IDC* dc, IObject* row, Point const&, Rect const& cell) {
    return tooltipOf(overflowText(dc, row, cell));
}

IFont* ATextColumn::getFont(IObject*) {
    return getDefaultGUIFont();
}

int ATextColumn::find(IObject* row, string const& text) {
    // Searches the shown text, so masked or suffixed columns are searched as they appear on
    // screen.
    return static_cast<int>(toString(row).find(text, 0));
}

IColumn* createTextColumn(member const& field, IConvertor* convertor, bool leftAligned) {
    return new TextColumn(field, convertor, leftAligned);
}

IColumn* createOptionalTextColumn(member const& field, IConvertor* convertor, bool leftAligned) {
    return new OptionalTextColumn(field, convertor, leftAligned);
}

IColumn* createPasswordColumn(member const& field, IConvertor* convertor) {
    return new PasswordColumn(field, convertor);
}

IColumn* createPairColumn(IColumn* first, IColumn* second, string const& separator) {
    return new PairColumn(first, second, separator);
}

IColumn* createSuffixColumn(IColumn* inner, string const& suffix) {
    return new SuffixColumn(inner, suffix);
}
