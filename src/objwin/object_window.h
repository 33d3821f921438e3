// The object window: the frame in which the user views or edits one device
// object: an object pane, a column of buttons and a status bar with the
// object's flags. It commits through the object's owner and follows the
// object while it is open (see object_commands.h for what the buttons
// do). It derives from ObjectPaneWindow, which forwards every form
// operation to the pane, so the descriptor generator fills a window
// wherever it fills a pane.
#pragma once

#include "base/vector.h"
#include "objwin/object_commands.h"
#include "objwin/object_pane_window.h"

class IConvertor;

class ObjectWindow : public ObjectPaneWindow {
public:
    // The window answers 1006 and 1007 with itself.
    enum { ID = 1006 };

    // Every object window is listed while it lives (listObjectWindows);
    // one whose frame is gone leaves the list earlier (forgetObjectWindow).
    explicit ObjectWindow(IObjectPane* pane) : ObjectPaneWindow(pane) { noteOpen(); }
    ~ObjectWindow() override;

    // Of the window operations (object_pane_window.h), the title view also
    // keeps the object's renames from changing the frame's text.

    // Presses a button of the column (the tests' and keyboard's way in).
    virtual void press(unsigned int buttonId) = 0;
    // What the form holds that the device may not have, and the title the
    // user knows it by (for the notice of a lost link).
    virtual FormInFlight inFlight() { return FORM_SETTLED; }
    virtual string title() { return string(); }

private:
    void noteOpen();
};

// The object windows open now, in the order they were opened.
void listObjectWindows(vector<ObjectWindow*>& out);
void forgetObjectWindow(ObjectWindow* window);

// layout as for createObjectPane. readOnly: a view-only window. embedded: a
// plain pane without title for the caller to place; else an MDI frame
// titled with the object's name. The window holds itself until its frame
// is destroyed.
ObjectWindow* createObjectWindow(IObject* object, int layout, bool readOnly, bool embedded);
