// What the message boxes and the big message box share: the modal effect
// over the main window (counted, so that the main window comes back only
// when the last shown box goes), showing a box centred over the main window,
// and the answer events handed to listeners.
#pragma once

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
