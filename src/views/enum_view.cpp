// The enumeration view: an unsigned 32-bit value picked in a drop-down list
// of an enumeration's names.
//
// A value the enumeration does not name (a device newer than its
// descriptors, or a value a filter hides) is never replaced by a guess: the
// box shows its number, the field counts as unchanged and saving keeps it,
// until the user picks a name. With `strict` such a value makes the field
// invalid instead, and the view explains why when the form is committed.
// The same holds when the list changes under the field (a list the device
// computes from another field, a referenced object removed): the value the
// field holds stays, shown as its number while it has no name, and only
// what the user picked counts as a change. So the combo never falls back
// to its first entry here.
// Changes of the enumeration arrive in bursts (one per device reply); a
// zero-delay timer folds each burst into one reload.

#include "views/choice_views.h"

#include "values/convertor.h"
#include "values/enum_convertors.h"
#include "values/number_text.h"
#include "views/shared_edit.h"
#include "views/view_base.h"
#include "uik/enumeration.h"
#include "uik/timer.h"
#include "uik/window.h"
#include "uik/notifier.h"
#include "uik/window_event.h"
#include "widgets/combo_box.h"
#include "widgets/combo_changes.h"

namespace {

unsigned int const NoTimer = 0xFFFFFFFFu;
unsigned int const NoValue = 0xFFFFFFFFu;
unsigned int const WmCommand = 273;
char const kChoiceReader = 0;

class EnumView : public ViewBase, public ISharedEdit {
public:
    EnumView(string const& name, unsigned int* data, IEnum* names, bool sorted, bool strict)
        : ViewBase(name), m_data(data), m_enum(names), m_sorted(sorted), m_strict(strict),
          m_combo(nullptr), m_mismatch(false), m_reloadTimer(NoTimer), m_current(NoValue),
          m_loaded(false), m_unnamedShown(false), m_unnamedValue(0), m_hub(nullptr) {
        m_comboListener = createMemberListener(this, &EnumView::comboChanged);
        m_enumNotifier = names ? names->getNotifier() : nullptr;
        if (m_enumNotifier) {
            m_enumListener = createMemberListener(this, &EnumView::enumChanged);
            m_enumNotifier->add(m_enumListener);
        }
    }

    ~EnumView() override {
        if (m_enumNotifier)
            m_enumNotifier->remove(m_enumListener);
        if (m_reloadTimer != NoTimer)
            removeTimerByID(m_reloadTimer);
        if (m_combo)
            unwatchCombo();
    }

    void* value() override { return &m_current; }
    void* cast(unsigned int id) override {
        if (id == SHARED_EDIT_ID)
            return static_cast<ISharedEdit*>(this);
        return ViewBase::cast(id);
    }

    IWindow* createWidget(IWindow* label) override {
        Reference<IWindow> caption(label ? label : createLabel());
        m_comboWindow = createComboBox(m_enum, allowText());
        m_combo = static_cast<IComboBox*>(m_comboWindow->cast(IComboBox::ID));
        m_combo->setKeepValid(false);
        m_combo->setSorted(m_sorted);
        watchCombo();
        attach(caption, m_comboWindow);
        return m_comboWindow;
    }

    void reload() override {
        if (!m_combo)
            return;
        readCombo();
        if (!m_loaded || m_current != *m_data) {
            unwatchCombo();
            m_current = *m_data;
            m_loaded = true;
            showValue();
            readCombo();
            Reference<IBase> event(createWindowEvent(m_comboWindow, WmCommand, 1));
            getWindowNotifier()->notify(m_comboWindow, WmCommand, 1, event);
            m_mismatch = *m_data != m_current;
            watchCombo();
        } else {
            m_mismatch = false;
        }
        unsigned int shown;
        if (!m_combo->getValue(shown) && !keepsUnnamed()) {
            setState(FIELD_CHANGED_INVALID);
            m_mismatch = true;
            m_current = NoValue;
        } else {
            setState(m_mismatch ? FIELD_CHANGED : FIELD_UNCHANGED);
        }
        notifyValueChanged();
    }

    void save() override {
        if (!m_combo)
            return;
        if (!isActive()) {
            reload();
            return;
        }
        unsigned int picked;
        if (m_combo->getValue(picked))
            *m_data = picked;
        else if (keepsUnnamed())
            *m_data = m_unnamedValue;
        // Otherwise (a strict field showing an unnamed value) the stored
        // value stays: the group refuses to save an invalid field anyway.
        setState(FIELD_UNCHANGED);
    }

    void update() override {
        if (!isChanged() || m_mismatch)
            reload();
    }

    void explainError(string& title, string& text) override {
        // Only an unnamed value in a strict field makes the view invalid.
        if (isValid())
            return;
        Reference<IConvertor> convertor(enumConvertor(m_enum, 0, false));
        explainWith(convertor, title, text);
    }

    void const* editPlace() override { return m_data; }
    // The number is the value itself: any choice over it reads it alike.
    void const* editReader() override { return &kChoiceReader; }
    void setEditHub(IEditHub* hub) override { m_hub = hub; }
    string editText() override { return number2string(m_current, 10); }

    // Only a named value is followed: a number the box shows for want of a
    // name is never a pick.
    void followEdit(string const& text) override {
        unsigned int picked;
        if (!m_combo || !parseRadixPiece(text.begin(), text.end(), 10, picked) || !isNamed(picked))
            return;
        unwatchCombo();
        m_unnamedShown = false;
        m_combo->setValue(picked);
        readCombo();
        watchCombo();
        m_mismatch = false;
        setState(FIELD_CHANGED);
        notifyValueChanged();
    }

protected:
    void enableWidgets(bool enabled) override {
        ViewBase::enableWidgets(enabled);
        notifyValueChanged();
    }

private:
    bool allowText() { return false; }

    // A non-strict view showing an unnamed stored value keeps it.
    bool keepsUnnamed() const { return m_unnamedShown && !m_strict; }

    void watchCombo() { addComboChangeListener(m_combo, m_comboListener); }
    void unwatchCombo() { removeComboChangeListener(m_combo, m_comboListener); }

    bool isNamed(unsigned int value) { return m_enum && m_enum->getName(value, nullptr); }

    // Shows the stored value: its name, or else its number.
    void showValue() { display(*m_data); }

    void display(unsigned int value) {
        m_combo->setValue(value);
        m_unnamedShown = !isNamed(value);
        if (m_unnamedShown) {
            m_unnamedValue = value;
            m_comboWindow->setText(number2string(value, 10));
        }
    }

    // The user's pick after its list changed: kept, under its name or, when
    // it has none any more, as its number (invalid when strict).
    void showPick(unsigned int picked) {
        unwatchCombo();
        display(picked);
        readCombo();
        watchCombo();
        setState(m_unnamedShown && m_strict ? FIELD_CHANGED_INVALID : FIELD_CHANGED);
        notifyValueChanged();
    }

    void readCombo() {
        unsigned int v;
        if (m_combo->getValue(v))
            m_current = v;
        else if (keepsUnnamed())
            m_current = m_unnamedValue;
        else
            m_current = NoValue;
    }

    void comboChanged(IBase*) {
        if (!m_comboWindow->isShown())
            return;
        unsigned int old = m_current;
        unsigned int picked;
        if (m_unnamedShown && m_combo->getValue(picked)) {
            // The user picked a name: the number is no longer kept.
            m_unnamedShown = false;
        }
        readCombo();
        if (!isChanged()) {
            if (m_current == *m_data)
                return;
            setState(FIELD_CHANGED);
        } else if (m_mismatch && m_current == *m_data) {
            setState(FIELD_UNCHANGED);
        } else if (isNamed(m_current)) {
            // A name picked in an invalid field makes it valid again.
            setState(FIELD_CHANGED);
        }
        m_mismatch = false;
        if (m_current == old)
            return;
        notifyValueChanged();
        if (m_hub && m_current != NoValue)
            m_hub->onUserEdit(this);
    }

    void enumChanged(IBase*) {
        if (!needsReload())
            return;
        if (m_reloadTimer != NoTimer)
            return;
        m_timerListener = createMemberListener(this, &EnumView::reloadLater);
        m_reloadTimer = addTimer(0, m_timerListener, this, false);
    }

    // Whether a change of the enumeration may change what the view shows:
    // an invalid or mismatched field, a shown number (the combo puts its
    // own text back on every change, and the number may have got a name),
    // or a value whose name has left the list.
    bool needsReload() {
        if (m_unnamedShown || lostItsName())
            return true;
        if (isValid() && !m_mismatch)
            return false;
        if (isValid() && m_mismatch && !isNamed(*m_data))
            return false;
        return true;
    }

    bool lostItsName() { return m_current != NoValue && !isNamed(m_current); }

    void reloadLater(IBase*) {
        m_reloadTimer = NoTimer;
        if (!needsReload())
            return;
        if (isChanged() && !m_mismatch && m_current != NoValue) {
            showPick(m_current);
            return;
        }
        if (m_unnamedShown || lostItsName())
            m_loaded = false; // show the new name, though the value is the same
        reload();
    }

    unsigned int* m_data;
    Reference<IEnum> m_enum;
    bool m_sorted;
    bool m_strict;
    Reference<IWindow> m_comboWindow;
    IComboBox* m_combo;
    Reference<EventListener> m_comboListener;
    // The value shown differs from the stored one.
    bool m_mismatch;
    Reference<Notifier> m_enumNotifier;
    Reference<EventListener> m_enumListener;
    Reference<EventListener> m_timerListener;
    unsigned int m_reloadTimer;
    unsigned int m_current;
    // m_current has been taken from the record at least once.
    bool m_loaded;
    // The box shows the number of a stored value without a name.
    bool m_unnamedShown;
    unsigned int m_unnamedValue;
    // The group that links this view to other views of its value.
    IEditHub* m_hub;
};

} // namespace

IView* enumView(string const& name, unsigned int* data, IEnum* names, bool sorted, bool strict) {
    return new EnumView(name, data, names, sorted, strict);
}
