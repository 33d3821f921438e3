// The launcher: the column of entries down the left side of the main window
// through which the user opens the system's windows, with named groups that
// open as submenus and "More" for the entries that do not fit its height.
// One per process; the add functions work on the one createLauncher made.
#pragma once

#include "objwin/launcher_entries.h"
#include "uik/window.h"

class IWindowProducer;

// Makes the process's launcher (a child window for the main window's left
// edge); computeSize(0, 0) gives its width and minimum height.
IWindow* createLauncher();
void addToLauncher(IWindowProducer* producer, string const& title, IIcon* icon,
                   unsigned int priority);
void addToLauncher(EventListener* listener, string const& title, IIcon* icon,
                   unsigned int priority);
void addToLauncher(IMenuEntry* entry, unsigned int priority);
// Adds an entry to the named root group (made with this priority when new).
void addToLauncherGroup(IWindowProducer* producer, string const& group, string const& title,
                        unsigned int priority);
void addToLauncherGroup(EventListener* listener, string const& group, string const& title,
                        unsigned int priority);
// Finds or makes (empty, priority 0) the named root group and sets its icon.
void setLauncherGroupIcon(string const& group, IIcon* icon);
// The launcher's root group (null before createLauncher): its entries as
// the user sees them, for tests that walk and activate them.
IMenuEntry* getLauncherRoot();
