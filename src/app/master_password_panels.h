// The two master-password panels of the connect window's Managed tab: one
// asks for a new master password twice, the other for the current one when
// the saved-devices file turns out to be encrypted. They sit in front of the
// table instead of in a dialog, never hide themselves, and hand their result
// to one listener as a PasswordEvent.
#pragma once

#include "base/string.h"
#include "uik/event.h"

class IToolbar;
class IWindow;

// The result of a panel: what was typed, or cancelled (empty password).
class PasswordEvent : public IBase {
public:
    enum { ID = 0x3C1 };
    PasswordEvent(bool cancelled, string const& password)
        : cancelled(cancelled), password(password) {}
    void* cast(unsigned int id) override { return id == ID ? this : IBase::cast(id); }

    bool const cancelled;
    string const password;
};

inline PasswordEvent* asPasswordEvent(IBase* event) {
    return event ? static_cast<PasswordEvent*>(event->cast(PasswordEvent::ID)) : nullptr;
}

// What both panels offer besides their pane (cast IWindow::ID).
class IPasswordPanel : public virtual IBase {
public:
    enum { ID = 0x3C2 };
    // Shows or hides the pane; showing focuses the password field and draws
    // the prompt's "Password:" label in black.
    virtual void show(bool shown) = 0;
    // The prompt's label in red: the password did not open the list.
    virtual void showRejected() = 0;
    // The pane's own window.
    virtual IWindow* getWindow() = 0;
    // The panel's buttons pressed by code: 0 "OK", 1 "Cancel".
    virtual void press(int button) = 0;
    // Their toolbar (OK is its default button while a field has the focus).
    virtual IToolbar* getButtons() = 0;
    // The password and confirm fields' texts, for the window and tests.
    virtual void setTexts(string const& password, string const& confirm) = 0;

protected:
    ~IPasswordPanel() override {}
};

inline IPasswordPanel* asPasswordPanel(IBase* base) {
    return base ? static_cast<IPasswordPanel*>(base->cast(IPasswordPanel::ID)) : nullptr;
}

// "Set Master Password": Password and Confirm, OK (only when both agree)
// and Cancel. New panels (count 0), hidden.
IPasswordPanel* createSetMasterPasswordPanel(EventListener* result);
// "Master Password": one Password field and OK.
IPasswordPanel* createMasterPasswordPanel(EventListener* result);
