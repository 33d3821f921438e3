// The two listener registries of the toolkit: the plain notifier list, and the
// process-wide window notifier through which native controls and windows
// report WM_COMMAND, WM_NOTIFY and their destruction, keyed by (window,
// message, value) with 0 matching any message or value.
#pragma once

#include "uik/event.h"

class IWindow;

// An ordered list of listeners, one reference each; a listener may appear
// more than once.
class Notifier : public virtual IBase {
public:
    virtual void add(EventListener* listener) = 0;
    // Removes the first entry equal to the listener, if any.
    virtual void remove(EventListener* listener) = 0;
    // Calls the entries the list holds when the walk starts, in order, less
    // those removed meanwhile; one added meanwhile waits for the next
    // notification. The event is held during the walk and released after it.
    virtual void notify(IBase* event) = 0;
};

Notifier* createNotifier();

class WindowNotifier : public virtual IBase {
public:
    // Appends a registration; the same listener twice gives two. A null
    // window is a broken invariant and stops the process.
    virtual void addListener(IWindow* window, EventListener* listener, unsigned int msg,
                             int value) = 0;
    // Unpins every registration of the window with that listener, message
    // and value; one that is no longer pinned goes.
    virtual void removeListener(IWindow* window, EventListener* listener, unsigned int msg,
                                int value) = 0;
    // The same for every registration of the window.
    virtual void removeWindow(IWindow* window) = 0;
    // Serves the registrations the window has when the walk starts: those
    // whose message is msg or 0 and whose value is value or 0 get the event.
    // One removed during the walk is still called when it comes later and
    // matches; one added during the walk is not called by it.
    virtual void notify(IWindow* window, unsigned int msg, int value, IBase* event) = 0;
};

// The singleton, made on first use and never destroyed.
WindowNotifier* getWindowNotifier();
