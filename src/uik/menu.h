// Menus: reference-counted wrappers over the platform's menus. A popup menu
// is shown at a screen point and returns the chosen item's id to the caller
// (0 when dismissed), so items carry no listener; a menu made with
// createMenu serves as a top window's menu bar (installed by its owner,
// whose window then receives the choices as WM_COMMAND) or as a submenu.
// Items are appended in order; enable and check address them by id.
#pragma once

#include "base/geometry.h"
#include "base/reference.h"
#include "base/string.h"

struct HMENU__;
class IWindow;

class IMenu : public virtual IBase {
public:
    virtual HMENU__* getHandle() = 0;
    // The text may hold a tab before a shortcut shown at the right.
    virtual void addItem(unsigned int id, string const& text, bool checked) = 0;
    // An item that opens the submenu, which this menu holds while it lives.
    virtual void addItem(unsigned int id, string const& text, IMenu* submenu) = 0;
    virtual void addSeparator(unsigned int id) = 0;
    // Enables or greys the item.
    virtual void enable(unsigned int id, bool enabled) = 0;
    // Sets or clears the check mark; a greyed item stays greyed.
    virtual void check(unsigned int id, bool checked) = 0;
    // Shows the menu at the screen point and runs it; the chosen id, or 0.
    virtual unsigned int track(IWindow* owner, int x, int y) = 0;
    virtual unsigned int track(IWindow* owner, Point const& p) = 0;
};

IMenu* createPopupMenu();
IMenu* createMenu();
