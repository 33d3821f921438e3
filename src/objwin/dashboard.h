// The dashboard: a one-line strip of small live read-outs ("applets") in the
// main window's top bar. Applet kinds are registered by name; the user shows
// them from the context menu or the main window's "Dashboard" menu (which
// offer only applets not shown yet), removes them and reorders them by
// dragging, and the strip's content is saved in
// the session settings ("dboard", one record per shown applet holding its
// "name").
#pragma once

#include "base/geometry.h"
#include "base/string.h"
#include "uik/window.h"

class IConvertor;
class IMenu;
class IObject;
struct member;

class IDashboard;

// An applet kind.
class IApplet : public virtual IBase {
public:
    ~IApplet() override {}
    // A new window (count 0) showing the applet on the dashboard, or null.
    virtual IWindow* createWindow(IDashboard* dashboard) = 0;
};

// Menu ids of the dashboard's menus; a registered applet i answers
// DASHBOARD_FIRST_APPLET + i.
enum {
    DASHBOARD_ADD_MENU = 10000,
    DASHBOARD_REMOVE = 10001,
    DASHBOARD_FIRST_APPLET = 10002,
};

class IDashboard : public virtual IWindow {
public:
    // Shows registered applet i at the strip's left end; the new window, or
    // null when the applet is shown already (one window an applet).
    virtual IWindow* show(unsigned int index) = 0;
    // Removes every shown applet.
    virtual void clear() = 0;
    // One item per registered applet ("Add " and its name with the flag),
    // greyed while the applet is shown; answers the number added.
    virtual unsigned int fillMenu(IMenu* menu, bool addPrefix) = 0;
    // Greys the items of a menu filled by fillMenu whose applets are shown
    // and enables the others: a menu kept open to open again (the main
    // window's) calls it each time before it opens.
    virtual void enableMenu(IMenu* menu) = 0;
    // The context menu of one shown applet window (menu may be null).
    virtual void popupMenu(IWindow* applet, IMenu* menu) = 0;
    virtual void startDrag(IWindow* applet, Point const& p) = 0;
};

// The dashboard (count 0); at most one exists at a time.
IDashboard* createDashboard();
// Registers an applet kind under a name with the current dashboard.
void addToDashboard(IApplet* applet, string const& name);
// An applet that shows one field of an object through a convertor and
// follows the object's changes.
IApplet* monitorApplet(string const& title, IObject* object, member const& field,
                       IConvertor* convertor);
