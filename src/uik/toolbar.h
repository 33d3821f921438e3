// The toolbar: the system's row or column of push buttons. A horizontal
// toolbar lays its buttons out left to right; a vertical one stacks them and,
// when they do not fit, hides the ones that overflow and offers them in the
// drop-down list of a "More..." button. Buttons have an id, a text and/or an
// icon, a tooltip, an optional drop-down menu and one listener, which gets a
// ToolbarEvent when the button is clicked or a menu item is chosen. One
// button can be the default button that Enter presses. Buttons are
// addressed by id; an id that names no button makes an operation do nothing.
#pragma once

#include "base/geometry.h"
#include "base/string.h"
#include "uik/event.h"
#include "uik/window.h"

class IIcon;
class IMenu;

class IToolbar : public IWindow {
public:
    enum {
        ID = 3,
        // Ids of buttons added with -1 count up from here.
        FirstAutomaticID = 16384,
        MoreButtonID = 32768,
    };

    // Clears the previous default button; a new one (or none) is marked.
    virtual void setDefaultButton(int id) = 0;
    virtual bool hasDefaultButton() = 0;
    virtual void setMargins(Insets const& margins) = 0;
    // Adds a button to the leading group (left or top), after those with an
    // equal or lower id; an id of -1 takes the next automatic id. Answers the
    // id. A button with neither text nor icon is a separator.
    virtual int addButton(int id, string const& text, IIcon* icon, string const& tooltip) = 0;
    // The same in the trailing group (right or bottom).
    virtual int addTrailingButton(int id, string const& text, IIcon* icon,
                                  string const& tooltip) = 0;
    virtual int addIconButton(int id, string const& tooltip, IIcon* icon) = 0;
    virtual int addTrailingIconButton(int id, string const& tooltip, IIcon* icon) = 0;
    virtual int addSeparator(int id) = 0;
    virtual int addTrailingSeparator(int id) = 0;
    // A separator in the leading group that keeps size pixels between its
    // neighbours along the toolbar (its width in a horizontal toolbar, its
    // height in a vertical one), at most the largest window size; a
    // negative size gives the standard one.
    virtual int addGap(int id, int size) = 0;
    virtual int addButton(int id, string const& text, EventListener* listener) = 0;
    virtual void setButtonEnabled(int id, bool enabled) = 0;
    virtual void removeButton(int id) = 0;
    // Shows or hides the button and relays out the window.
    virtual void setButtonVisible(int id, bool visible) = 0;
    // The button's drop-down menu (held), or null.
    virtual void setButtonMenu(int id, IMenu* menu) = 0;
    virtual void setButtonText(int id, string const& text) = 0;
    // Makes the button flip its checked state on each completed click.
    virtual void setToggle(int id) = 0;
    virtual bool isChecked(int id) = 0;
    virtual void setChecked(int id, bool checked) = 0;
    // Presses the button when it is visible and enabled.
    virtual void click(int id) = 0;
    virtual void setListener(int id, EventListener* listener) = 0;
    virtual void removeListener(int id) = 0;
    virtual void removeAllListeners() = 0;
    virtual void setTabStop(int id, bool tabStop) = 0;
};

// What a button's listener receives.
class ToolbarEvent : public IBase {
public:
    ToolbarEvent(IToolbar* toolbar, int buttonId, int menuItemId);
    virtual IToolbar* getToolbar();
    virtual int getButtonID();
    // The chosen drop-down item, or -1 for a plain click.
    virtual int getMenuItemID();

private:
    Reference<IWindow> m_toolbar;
    int m_buttonId;
    int m_menuItemId;
};

inline ToolbarEvent* asToolbarEvent(IBase* event) {
    return static_cast<ToolbarEvent*>(event);
}

// A new toolbar (no reference taken). A vertical one has the trailing
// "More..." button, hidden until buttons overflow.
IToolbar* createToolbar(bool vertical);
