// What the message boxes and the big message box share: the modal effect
// over the main window (counted, so that the main window comes back only
// when the last shown box goes), showing a box centred over the main window,
// and the answer events handed to listeners.
#pragma once

#include "uik/keynav.h"
#include "uik/toolbar.h"
#include "uik/window.h"
#include "widgets/message_box.h"

// IMessageBox under the name the box classes implement: the window face has
// a setText of its own (the caption), which the boxes keep.
class MessageBoxFace : public IMessageBox {
public:
    void setText(string const& text) override { setMessageText(text); }
    virtual void setMessageText(string const& text) = 0;
};

// Disables the main window, ends any mouse capture, centres the box at its
// computed size over the main window and shows it. Counts the box once.
void showBoxWindow(IWindow* box, bool takeFocus);
// From a box's WM_DESTROY, for a box that showBoxWindow counted: the last
// one gone enables and activates the main window again.
void boxWindowGone();
// Gives the listener (when set) a MessageBoxEvent with the value.
void tellBoxListener(EventListener* listener, int value);
// Registers the class of the boxes' windows once and creates the hidden
// captioned popup.
bool createBoxWindow(IWindow* box, IWindow* parent, char const* className);
// The caption a box shows: its title, or the program's name where it was
// given none, so that no box goes without one.
string boxCaption(string const& title);
// The frame size at least as wide as the box's caption needs to show its
// whole text: a box sized by a short message and two buttons cut it.
Point wideEnoughForCaption(IWindow* box, Point const& frame);

// The window part both box kinds share: the toolbar with its added buttons
// (from FirstAddedButton on), the listeners, the counted show, close, and the
// window messages (a close request answers like Esc; the box counts itself
// gone once destroyed). A press closes the box first and then tells the
// listener, so the listener finds the main window enabled.
class BoxWindowBase : public MessageBoxFace, public IWindow, public ICloseKeyTarget {
public:
    static int const FirstAddedButton = 16;

    void* cast(unsigned int id) override;
    bool isTopWindow() override { return true; }

    void setListener(EventListener* listener) override { m_listener = listener; }
    void addButton(EventListener* listener, string const& text) override;
    void addSeparator() override;
    void show() override;
    void close() override;

    bool onMsg(unsigned int msg, WParam, LParam, LParam* result) override;

protected:
    explicit BoxWindowBase(bool focusOnShow) : m_focusOnShow(focusOnShow) {}
    // Makes the toolbar and the listener its buttons share; from realize.
    void createButtonBar();
    // The value a standard button's press gives the box's listener.
    virtual int answerOf(int buttonID) = 0;
    bool isGone() const { return m_gone; }

    Reference<IToolbar> m_toolbar;
    Reference<EventListener> m_buttonListener;

private:
    void onButton(IBase* event);

    bool m_focusOnShow;
    Reference<EventListener> m_listener;
    vector<Reference<EventListener>> m_extraListeners;
    bool m_counted = false;
    bool m_gone = false;
};
