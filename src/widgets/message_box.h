// The system's own message boxes: small top windows with a one-line message
// (or, in the big box, a long text in a read-only edit) above a row of
// buttons. A shown box disables the main window until the last shown box
// goes; the pressed button reaches a listener as a MessageBoxEvent after the
// box is gone, so the caller goes on in the listener.
#pragma once

#include "base/string.h"
#include "uik/event.h"

class IMessageBox : public virtual IBase {
public:
    // Replaces the listener of the standard buttons (held).
    virtual void setListener(EventListener* listener) = 0;
    virtual void setText(string const& text) = 0;
    // A button at the left with its own listener, told the button's index
    // among the added ones (0, 1, ...).
    virtual void addButton(EventListener* listener, string const& text) = 0;
    virtual void addSeparator() = 0;
    virtual void show() = 0;
    // Destroys the box without telling anybody.
    virtual void close() = 0;
};

// What a box's listener receives: 1 for OK, Cancel and Yes, 0 for No, the
// index for an added button.
class MessageBoxEvent : public IBase {
public:
    explicit MessageBoxEvent(int value) : m_value(value) {}
    virtual int getValue() { return m_value; }

private:
    int m_value;
};

inline MessageBoxEvent* asMessageBoxEvent(IBase* event) {
    return static_cast<MessageBoxEvent*>(event);
}

// New hidden boxes (no reference taken: the window keeps the box alive while
// it exists). The message box has OK, the question box Yes and No, the
// progress box Cancel. The notice box is a message box that shows its
// whole text in lines that fit the screen: for the program's own long
// notices (a path and what follows from it), where the message box keeps a
// device's text to one line.
IMessageBox* createMessageBox(string const& title, string const& message);
IMessageBox* createNoticeBox(string const& title, string const& message);
IMessageBox* createQuestionBox(string const& title, string const& message);
IMessageBox* createProgressBox(string const& title, string const& message);
// The same, with the listener (may be null) set and the box shown.
IMessageBox* showMessageBox(string const& title, string const& message, EventListener* listener);
IMessageBox* showNoticeBox(string const& title, string const& message, EventListener* listener);
IMessageBox* showQuestionBox(string const& title, string const& message, EventListener* listener);
IMessageBox* showProgressBox(string const& title, string const& message, EventListener* listener);

// The big box: the text in an 80 by 30 fixed-pitch read-only edit, over "OK".
IMessageBox* createBigMessageBox(string const& title, string const& text);
IMessageBox* showBigMessageBox(string const& title, string const& text);

// Makes every showError show a message box.
void installMessageBoxes();
