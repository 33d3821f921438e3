// Keyboard navigation: the toolkit has no dialog manager, so one pre-filter
// of the message loop turns Enter, Esc, Ctrl+F4, Tab, Ctrl+Tab and the arrow
// keys into presses of the default button, closing the top window, focus
// moves and tab switches. A window that wants such a key for itself says so
// through its dialog code, as native controls do. The focus-moving helpers
// also serve windows that move the focus without the loop.
#pragma once

struct tagMSG;
class IWindow;

// What a window answers for cast id 202: a button that Enter may press.
class IDefaultButton {
public:
    enum { ID = 202 };
    virtual ~IDefaultButton() {}
    // Whether it acts as the default button now.
    virtual bool isDefault() = 0;
    virtual void click() = 0;
};

// What a tabbed pane answers for cast id 203, for Ctrl+Tab.
class ITabStrip {
public:
    enum { ID = 203 };
    virtual ~ITabStrip() {}
    // The next tab for true, the previous one for false.
    virtual void selectNext(bool forward) = 0;
};

// What a top window answers for cast id 204 when Esc and Ctrl+F4 must not
// simply destroy it (a box that reports an answer, or refuses to go).
class ICloseKeyTarget {
public:
    enum { ID = 204 };
    virtual ~ICloseKeyTarget() {}
    virtual void onCloseKey() = 0;
};

// The loop's pre-filter: true when it consumed the key. Only WM_KEYDOWN is
// looked at; arrow keys move the focus and are still dispatched.
bool processKeyNavigation(tagMSG* msg);
// Installs processKeyNavigation in the loop's keyboard-navigation slot.
void installKeyNavigation();

// Gives the focus to the first shown and enabled descendant of the
// container that is a tab stop; nothing when none is.
void focusFirstChild(IWindow* container);
// Moves the focus forward from current to the next candidate of the
// container that is not static (tab stops not required), wrapping around.
bool focusNext(IWindow* container, IWindow* current);
// moveFocus from the window that has the focus now.
bool navigateFocus(IWindow* container, bool forward, bool tabStopsOnly);
// Moves the focus from current to the next (or previous) acceptable
// candidate of the container, wrapping around; a current window outside the
// candidates starts at the first candidate, which is tried first. False when
// no other candidate took the focus.
bool moveFocus(IWindow* container, IWindow* current, bool forward, bool tabStopsOnly);
// Requests the focus for the window when it is acceptable (a tab stop, or
// with tabStopsOnly false any window whose dialog code is not static); an
// edit field then gets its whole text selected. Answers whether it was
// acceptable.
bool tryFocus(IWindow* window, bool tabStopsOnly);
// Esc and Ctrl+F4: destroys the top window unless it is the main window or
// the key's receiver wants all keys; a top window with ICloseKeyTarget
// decides itself. True when the key was taken.
bool closeOnEscape(IWindow* top, tagMSG* msg);
