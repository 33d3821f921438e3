// The combo view: a value of any convertor, typed into an editable combo or
// picked from an enumeration's names offered as suggestions. With
// followEnum it follows changes of the names, and a stored value outside
// them shows like a change (state 4) without counting as the user's edit.

#include "views/choice_views.h"

#include "values/convertor.h"
#include "views/view_base.h"
#include "uik/enumeration.h"
#include "uik/window.h"
#include "widgets/combo_box.h"
#include "widgets/combo_changes.h"

namespace {

// Its states: unchanged, not-suggested when the stored text is not one of the names, invalid when
// the convertor rejects the text, and changed or changed-invalid after a user edit.
class ComboView : public ViewBase {
public:
    ComboView(string const& name, void* data, IConvertor* convertor, IEnum* names, bool sorted,
              unsigned int width, bool followEnum, bool publishes)
        : ViewBase(name), m_data(data), m_convertor(convertor), m_enum(names), m_sorted(sorted),
          m_width(width), m_combo(nullptr), m_current(0), m_followEnum(followEnum),
          m_publishes(publishes) {
        // Made once, so watchCombo and unwatchCombo add and remove the same listener object.
        m_comboListener = createMemberListener(this, &ComboView::textChanged);
    }

    ~ComboView() override {
        if (m_combo)
            unwatchCombo();
        stopFollowing();
    }

    // Only the publishing view shows m_current; the other one answers null.
    void* value() override { return m_publishes ? &m_current : nullptr; }

    IWindow* createWidget(IWindow* label) override {
        m_comboWindow = createComboBox(m_enum, true);
        m_combo = static_cast<IComboBox*>(m_comboWindow->cast(IComboBox::ID));
        m_combo->setKeepValid(false);
        m_combo->setSorted(m_sorted);
        if (m_width)
            m_combo->setColumns(static_cast<int>(m_width));
        watchCombo();
        attach(label, m_comboWindow);
        // Following needs both followEnum and a notifier from the names; otherwise neither the
        // names listener nor the destroy listener is set up.
        Notifier* notifier = m_enum ? m_enum->getNotifier() : nullptr;
        if (m_followEnum && notifier) {
            m_enumNotifier = notifier;
            m_enumListener = createMemberListener(this, &ComboView::enumChanged);
            m_enumNotifier->add(m_enumListener);
            // Holds the view until its box goes, so the box never calls a
            // view that is gone.
            m_comboWindow->addDestroyListener(Reference<EventListener>(new DestroyListener(this)));
        }
        return m_comboWindow;
    }

    void reload() override {
        if (!m_combo)
            return;
        string text = m_convertor->toString(m_data);
        int state = FIELD_UNCHANGED;
        // The names are checked only with followEnum set.
        if (m_followEnum && !isSuggested(text))
            state = FIELD_NOT_SUGGESTED;
        // The text is replaced only when it differs. The combo is unwatched meanwhile, so the set
        // does not reach textChanged and mark the field as the user's edit, and the selection is
        // put back unless its start is 0xFFFFFFFF.
        if (m_comboWindow->getText() != text) {
            unwatchCombo();
            unsigned int start, end;
            m_combo->getSelection(start, end);
            m_comboWindow->setText(text);
            if (start != 0xFFFFFFFFu)
                m_combo->setSelection(start, end);
            watchCombo();
        }
        // An invalid text wins over not-suggested.
        if (!m_convertor->isValid(m_comboWindow->getText()))
            state = FIELD_INVALID;
        setState(state);
        publish();
    }

    void save() override {
        if (!m_combo)
            return;
        // An inactive view throws away the typed text and shows the stored value again.
        if (!isActive()) {
            reload();
            return;
        }
        m_convertor->fromString(m_data, m_comboWindow->getText());
        // After the convertor writes the text into the data, the field counts as unchanged.
        setState(FIELD_UNCHANGED);
    }

    void update() override {
        // A field the user has edited keeps the typed text when new data arrives.
        if (!isChanged())
            reload();
    }

    void explainError(string& title, string& text) override {
        explainWith(m_convertor, title, text, m_comboWindow);
    }

protected:
    void enableWidgets(bool enabled) override {
        ViewBase::enableWidgets(enabled);
        publish();
    }

private:
    class DestroyListener : public EventListener {
    public:
        explicit DestroyListener(ComboView* view) : m_view(view) {}
        void onEvent(IBase*) override { m_view->comboDestroyed(); }

    private:
        Reference<ComboView> m_view;
    };

    void watchCombo() { addComboChangeListener(m_combo, m_comboListener); }
    void unwatchCombo() { removeComboChangeListener(m_combo, m_comboListener); }

    void stopFollowing() {
        if (m_enumNotifier && m_enumListener)
            m_enumNotifier->remove(m_enumListener);
        m_enumNotifier = nullptr;
    }

    // The text is one of the names, or the names give nothing to compare
    // with (none, or a first value without a name).
    bool isSuggested(string const& text) {
        // With names {1:"a", 2:"b"}, "b" is suggested and "c" is not; with no values at all, every
        // text counts as suggested.
        vector<unsigned int> values;
        m_enum->getValues(values);
        string name;
        for (unsigned int i = 0; i < values.size(); ++i)
            if (m_enum->getName(values[i], &name) && name == text)
                return true;
        return values.empty() || !m_enum->getName(values[0], nullptr);
    }

    void publish() {
        if (m_publishes) {
            // The text is parsed into a zeroed unsigned 32-bit value. The listeners are told in
            // both kinds of view.
            unsigned int parsed = 0;
            m_convertor->fromString(&parsed, m_comboWindow->getText());
            m_current = parsed;
        }
        notifyValueChanged();
    }

    void textChanged(IBase*) {
        // Changes while the combo is not shown do not count as edits.
        if (!m_comboWindow->isShown())
            return;
        bool valid = m_convertor->isValid(m_comboWindow->getText());
        setState(valid ? FIELD_CHANGED : FIELD_CHANGED_INVALID);
        publish();
    }

    void enumChanged(IBase*) {
        // Reloads only when rowUnchanged() answers true.
        if (rowUnchanged())
            reload();
    }

    void comboDestroyed() {
        // After this, m_combo is null, so reload and save return at once.
        stopFollowing();
        if (m_combo)
            unwatchCombo();
        m_combo = nullptr;
        m_comboWindow = nullptr;
    }

    void* m_data;
    Reference<IConvertor> m_convertor;
    Reference<IEnum> m_enum;
    bool m_sorted;
    unsigned int m_width;
    Reference<IWindow> m_comboWindow;
    // An interface of m_comboWindow, usable only while that window is held: it is null before
    // createWidget and after the box is destroyed.
    IComboBox* m_combo;
    Reference<EventListener> m_comboListener;
    Reference<Notifier> m_enumNotifier;
    Reference<EventListener> m_enumListener;
    // The published unsigned 32-bit value, refreshed by publish.
    unsigned int m_current;
    bool m_followEnum;
    bool m_publishes;
};

} // namespace

IView* comboView(string const& name, void* data, IConvertor* convertor, IEnum* names, bool sorted,
                 unsigned int width, bool followEnum) {
    return new ComboView(name, data, convertor, names, sorted, width, followEnum, false);
}

IView* publishingComboView(string const& name, void* data, IConvertor* convertor, IEnum* names,
                           bool sorted, unsigned int width, bool followEnum) {
    return new ComboView(name, data, convertor, names, sorted, width, followEnum, true);
}
