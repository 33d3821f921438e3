// The master-password panels (see master_password_panels.h): a header with
// the title over a field pane, and a column of buttons on the right.
#include "app/master_password_panels.h"

#include "uik/panes.h"
#include "uik/toolbar.h"
#include "widgets/field_pane.h"
#include "widgets/header.h"
#include "widgets/label.h"
#include "widgets/text_edit.h"

namespace {

// The Confirm label is red while the two fields differ, and the prompt's label is red after a
// rejected password; black restores either.
Color const RED(255, 0, 0);
Color const BLACK(0, 0, 0);
int const PASSWORD_COLUMNS = 15;
// Toolbar button ids, which press() passes straight to the toolbar's click.
enum { BUTTON_OK = 0, BUTTON_CANCEL = 1 };

// The static_cast assumes the window answers ITextEdit::ID; the callers pass only windows made by
// createTextEdit.
ITextEdit* editOf(IWindow* window) {
    return static_cast<ITextEdit*>(window->cast(ITextEdit::ID));
}

// A label that does not cast to IStatic is left unchanged.
void colour(IWindow* label, Color const& color) {
    if (IStatic* text = static_cast<IStatic*>(label->cast(IStatic::ID)))
        text->setForeground(color);
}

// What both panels share: the pane, its field pane and button column, and
// the listener that hears the result.
class PanelBase : public IPasswordPanel {
public:
    // The panel answers only IPasswordPanel itself; every other id goes to the pane, so asking for
    // a window gets the pane.
    void* cast(unsigned int id) override {
        if (id == IPasswordPanel::ID)
            return static_cast<IPasswordPanel*>(this);
        return m_pane->cast(id);
    }
    IWindow* getWindow() override { return m_pane; }
    void press(int button) override { m_buttons->click(button); }
    IToolbar* getButtons() override { return m_buttons; }

protected:
    // The pane holds the header on top, the field pane in the centre and the button toolbar on the
    // right, and stays hidden until show(true).
    PanelBase(char const* title, EventListener* result) : m_result(result) {
        m_pane = createSurroundedPane(0, 0);
        m_pane->setInsets(Insets(6, 11, 0, 6));
        m_pane->setTop(createHeader(title));
        m_fields = createFieldPane(false);
        m_fields->setInsets(Insets(6, 6, 12, 0));
        m_pane->setCenter(m_fields);
        m_buttons = createToolbar(true);
        m_buttons->setMargins(Insets(0, 2, 0, 0));
        m_pane->setRight(m_buttons);
        m_pane->setVisible(false);
    }

    IWindow* addPasswordRow(IWindow* label) {
        // Each row's edit is 15 columns wide and echoes '*', and goes into the field pane with its
        // label.
        IWindow* edit = createTextEdit(false, false);
        editOf(edit)->setColumns(PASSWORD_COLUMNS);
        editOf(edit)->setPasswordChar('*');
        m_fields->insertAfter(label, edit, nullptr, nullptr);
        return edit;
    }

    void report(bool cancelled, string const& password) {
        Reference<IBase> event(new PasswordEvent(cancelled, password));
        // The local reference keeps the listener alive while onEvent runs, and a null listener
        // makes the report do nothing.
        Reference<EventListener> held(m_result);
        if (held)
            held->onEvent(event);
    }

    Reference<ISurroundedPane> m_pane;
    Reference<IFieldPane> m_fields;
    Reference<IToolbar> m_buttons;
    Reference<EventListener> m_result;
};

class SetMasterPasswordPanel : public PanelBase {
public:
    explicit SetMasterPasswordPanel(EventListener* result)
        : PanelBase("Set Master Password", result) {
        m_password = addPasswordRow(createLabel("Password:", false));
        m_confirmLabel = createLabel("Confirm:", false);
        m_confirm = addPasswordRow(m_confirmLabel);
        m_buttons->addButton(BUTTON_OK, "OK", nullptr, "");
        m_buttons->addButton(BUTTON_CANCEL, "Cancel", nullptr, "");
        m_buttons->setListener(BUTTON_OK,
                               createMemberListener(this, &SetMasterPasswordPanel::onOk));
        m_buttons->setListener(BUTTON_CANCEL,
                               createMemberListener(this, &SetMasterPasswordPanel::onCancel));
        // Both fields share one change listener and one focus listener; focus is heard on both
        // gain and loss, so the default button is recomputed either way.
        Reference<EventListener> change(
            createMemberListener(this, &SetMasterPasswordPanel::onChange));
        Reference<EventListener> focus(
            createMemberListener(this, &SetMasterPasswordPanel::onFocus));
        for (IWindow* edit : {m_password.get(), m_confirm.get()}) {
            editOf(edit)->addChangeListener(change);
            editOf(edit)->addFocusListener(focus);
            editOf(edit)->addFocusLostListener(focus);
        }
    }

    void show(bool shown) override {
        m_pane->setVisible(shown);
        if (shown)
            m_password->requestFocus();
    }
    void showRejected() override {}
    void setTexts(string const& password, string const& confirm) override {
        m_password->setText(password);
        m_confirm->setText(confirm);
        // Recolours the Confirm label for the texts just set.
        onChange(nullptr);
    }

private:
    // Two empty fields agree, so the label starts black before anything is typed.
    bool agree() { return m_password->getText() == m_confirm->getText(); }

    void onChange(IBase*) { colour(m_confirmLabel, agree() ? BLACK : RED); }

    // OK is the default button while either field has the focus.
    void onFocus(IBase*) {
        bool focused = m_password->hasFocus() || m_confirm->hasFocus();
        // -1 leaves the toolbar with no default button.
        m_buttons->setDefaultButton(focused ? BUTTON_OK : -1);
    }

    void onOk(IBase*) {
        // Mismatched texts report nothing; the focus moves to Confirm so it can be corrected.
        if (!agree()) {
            m_confirm->requestFocus();
            return;
        }
        report(false, m_password->getText());
    }

    // A cancel always carries an empty password.
    void onCancel(IBase*) { report(true, string()); }

    Reference<IWindow> m_password;
    Reference<IWindow> m_confirmLabel;
    Reference<IWindow> m_confirm;
};

class MasterPasswordPanel : public PanelBase {
public:
    explicit MasterPasswordPanel(EventListener* result) : PanelBase("Master Password", result) {
        m_label = createLabel("Password:", false);
        m_password = addPasswordRow(m_label);
        m_buttons->addButton(BUTTON_OK, "OK", nullptr, "");
        m_buttons->setListener(BUTTON_OK, createMemberListener(this, &MasterPasswordPanel::onOk));
        editOf(m_password)
            ->addFocusListener(createMemberListener(this, &MasterPasswordPanel::onFocus));
        editOf(m_password)
            ->addFocusLostListener(createMemberListener(this, &MasterPasswordPanel::onFocusLost));
    }

    void show(bool shown) override {
        m_pane->setVisible(shown);
        if (!shown)
            return;
        m_password->requestFocus();
        // Each showing resets the label to black, clearing an earlier rejection.
        colour(m_label, BLACK);
    }
    void showRejected() override { colour(m_label, RED); }
    // The confirm text is ignored, since this panel has only one field.
    void setTexts(string const& password, string const&) override { m_password->setText(password); }

private:
    // With a single field, gaining and losing its focus set and clear OK as the default directly.
    void onFocus(IBase*) { m_buttons->setDefaultButton(BUTTON_OK); }
    void onFocusLost(IBase*) { m_buttons->setDefaultButton(-1); }
    // The panel neither hides itself nor clears the field: the window
    // decides once the list answers.
    void onOk(IBase*) { report(false, m_password->getText()); }

    Reference<IWindow> m_label;
    Reference<IWindow> m_password;
};

} // namespace

IPasswordPanel* createSetMasterPasswordPanel(EventListener* result) {
    return new SetMasterPasswordPanel(result);
}

IPasswordPanel* createMasterPasswordPanel(EventListener* result) {
    return new MasterPasswordPanel(result);
}
