// The radio view: an unsigned 32-bit value picked from one radio button per
// value of an enumeration, in a row, optionally inside a frame titled with
// the field's name. A stored value no button stands for checks none and
// shows its number after the buttons; saving keeps it until the user picks.
// Read-only (disabled by a condition) disables every button, each being a
// window of its own that takes clicks and keys, and saving then writes
// nothing: a pick the user made before stays shown but is not stored.

#include "views/choice_views.h"

#include "base/geometry.h"
#include "values/convertor.h"
#include "values/number_text.h"
#include "views/shared_edit.h"
#include "views/view_base.h"
#include "uik/enumeration.h"
#include "uik/panes.h"
#include "widgets/check_box.h"
#include "widgets/framed_pane.h"
#include "widgets/label.h"
#include "widgets/radio_band.h"

namespace {

unsigned int const NoValue = 0xFFFFFFFFu;
char const kRadioReader = 0;

class RadioView : public ViewBase, public ISharedEdit {
public:
    RadioView(string const& name, unsigned int* data, IEnum* names, bool framed)
        : ViewBase(name), m_data(data), m_enum(names), m_framed(framed), m_current(0),
          m_updating(false), m_unnamed(false) {
        m_bandListener = createMemberListener(this, &RadioView::selectionChanged);
    }

    ~RadioView() override {
        if (m_band)
            m_band->removeListener(m_bandListener);
    }

    void* cast(unsigned int id) override {
        if (id == SHARED_EDIT_ID)
            return static_cast<ISharedEdit*>(this);
        return ViewBase::cast(id);
    }

    void* value() override { return &m_current; }

    IWindow* createLabel() override {
        if (m_framed)
            return createFramedPane(name());
        return ViewBase::createLabel();
    }

    IWindow* createWidget(IWindow* label) override {
        IFramedPane* frame =
            label ? static_cast<IFramedPane*>(label->cast(IFramedPane::ID)) : nullptr;
        m_pane = createFlowPane(6, false, false);
        if (frame) {
            frame->setMargins(Insets(12, 4, 11, 5));
            frame->setCenter(m_pane);
        }
        m_band = createRadioBand();
        m_band->addListener(m_bandListener);
        vector<unsigned int> values;
        if (m_enum)
            m_enum->getValues(values);
        for (unsigned int i = 0; i < values.size(); ++i) {
            string text;
            if (!m_enum->getName(values[i], &text) || text.empty())
                text = "unknown";
            Reference<IWindow> button(createRadioButton(text, m_band));
            m_buttons.push_back(Button{values[i], button});
            m_pane->add(button);
        }
        m_number = ::createLabel(string(), true);
        m_number->setVisible(false);
        m_pane->add(m_number);
        attach(label, frame ? nullptr : m_pane.get());
        if (!isEnabledCount())
            enableWidgets(false);
        return frame ? nullptr : m_pane.get();
    }

    void reload() override {
        if (!m_pane)
            return;
        m_current = *m_data;
        m_updating = true;
        ICheckBox* button = buttonFor(m_current);
        if (button) {
            m_band->select(button);
        } else {
            // No button for the value: none stays checked.
            for (unsigned int i = 0; i < m_buttons.size(); ++i) {
                ICheckBox* b = checkBoxOf(i);
                m_band->forget(b);
                b->setChecked(false);
            }
        }
        m_updating = false;
        showNumber(!button);
        setState(FIELD_UNCHANGED);
        publish();
    }

    void save() override {
        if (!m_pane)
            return;
        if (!isActive()) {
            reload();
            return;
        }
        m_current = checkedValue();
        *m_data = m_current;
        setState(FIELD_UNCHANGED);
    }

    bool isValid() override { return true; }
    void explainError(string&, string&) override {}

    // The picked button's name; a stored value no button stands for as its
    // number.
    string editValue() override {
        unsigned int picked = checkedValue();
        string text;
        if (picked != NoValue && m_enum && m_enum->getName(picked, &text) && !text.empty())
            return text;
        return picked == NoValue ? string() : number2string(picked, 10);
    }

    void const* editPlace() override { return m_data; }
    void const* editReader() override { return &kRadioReader; }
    void setEditHub(IEditHub* hub) override { m_hub = hub; }
    string editText() override { return number2string(checkedValue(), 10); }

    // Only a value with a button is followed.
    void followEdit(string const& text) override {
        unsigned int picked;
        if (!m_pane || !parseRadixPiece(text.begin(), text.end(), 10, picked))
            return;
        ICheckBox* button = buttonFor(picked);
        if (!button)
            return;
        m_updating = true;
        m_band->select(button);
        m_updating = false;
        if (m_unnamed)
            showNumber(false);
        setState(FIELD_CHANGED);
        publish();
    }

protected:
    void enableWidgets(bool enabled) override {
        if (!m_pane)
            return;
        m_pane->setEnabled(enabled);
        for (unsigned int i = 0; i < m_buttons.size(); ++i)
            m_buttons[i].window->setEnabled(enabled);
    }

    void showWidgets(bool visible) override {
        if (label())
            label()->setVisible(visible);
        if (m_pane)
            m_pane->setVisible(visible);
    }

private:
    struct Button {
        unsigned int value;
        Reference<IWindow> window;
    };

    ICheckBox* checkBoxOf(unsigned int i) {
        return static_cast<ICheckBox*>(m_buttons[i].window->cast(ICheckBox::ID));
    }

    ICheckBox* buttonFor(unsigned int value) {
        for (unsigned int i = 0; i < m_buttons.size(); ++i)
            if (m_buttons[i].value == value)
                return checkBoxOf(i);
        return nullptr;
    }

    // The checked button's value; the unnamed stored value while the user
    // has picked none.
    unsigned int checkedValue() {
        for (unsigned int i = 0; i < m_buttons.size(); ++i)
            if (checkBoxOf(i)->isChecked())
                return m_buttons[i].value;
        return m_unnamed ? m_unnamedValue : NoValue;
    }

    void showNumber(bool unnamed) {
        m_unnamed = unnamed;
        m_unnamedValue = *m_data;
        m_number->setText(unnamed ? number2string(*m_data, 10) : string());
        if (m_number->isVisible() != unnamed) {
            m_number->setVisible(unnamed);
            m_pane->relayout();
        }
    }

    void publish() {
        m_current = checkedValue();
        notifyValueChanged();
    }

    void selectionChanged(IBase*) {
        if (m_updating)
            return;
        if (m_unnamed)
            showNumber(false);
        setState(FIELD_CHANGED);
        publish();
        if (m_hub)
            m_hub->onUserEdit(this);
    }

    unsigned int* m_data;
    Reference<IEnum> m_enum;
    bool m_framed;
    unsigned int m_current;
    bool m_updating;
    Reference<IRadioBand> m_band;
    vector<Button> m_buttons;
    Reference<EventListener> m_bandListener;
    Reference<IWindow> m_pane;
    // Shows the number of a stored value that has no button.
    Reference<IWindow> m_number;
    bool m_unnamed;
    unsigned int m_unnamedValue = 0;
    IEditHub* m_hub = nullptr;
};

} // namespace

IView* radioView(string const& name, unsigned int* data, IEnum* names, bool framed) {
    return new RadioView(name, data, names, framed);
}
