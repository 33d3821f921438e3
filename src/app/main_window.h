// The session's main window as the rest of the program reaches it: session
// start builds it with initApplication once the connection is up and the
// descriptors are loaded. The window itself is a process-wide singleton; its
// view options (Hide Passwords, Inline Comments) live in
// fields/hide_passwords.h and widgets/inline_comments.h, which the main
// window switches.
#pragma once

#include "base/message.h"

class IWindow;

// Common controls and OLE, the main window over the session's request, the
// services and the window's start on the current connection.
void initApplication(kx::message const& request);

// The session's main window while one exists, else null (no reference).
IWindow* getSessionMainWindow();
