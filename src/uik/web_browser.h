// The web browser window: a toolkit window that hosts the platform's web
// browser control, navigates it to a start address and back, forward and
// home. Where the platform cannot show pages (no control, no browser
// interface, or no HTML engine behind it) the window says so and shows the
// start address instead; the navigation operations then do nothing.
#pragma once

#include "uik/window.h"

class IStatusText;

class IWebBrowserWindow : public IWindow {
public:
    // Member listeners for the "Back", "Forward" and "TOC" buttons; the
    // event is not used.
    virtual void goBack(IBase* event) = 0;
    virtual void goForward(IBase* event) = 0;
    virtual void goHome(IBase* event) = 0;
    // Destroys the control's window and lets go of it.
    virtual void destroyControl() = 0;
    // Whether a browser control shows the pages.
    virtual bool hasBrowser() = 0;
    // The start address as kept (at most 255 characters).
    virtual string getStartAddress() = 0;
};

// The start address is cut at 255 characters; the status text (held, may be
// null) receives the control's status line.
IWebBrowserWindow* createWebBrowserWindow(string const& address, IStatusText* status);
