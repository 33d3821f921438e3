// The session start: turns a logged-in connection and its request into a
// running main window in this process. The connect window calls it once the
// descriptors are current; the program's entry calls it for a request handed
// over by a parent process (no window, no cache, no connection: the
// connection is rebuilt from the request's hand-over).
#pragma once

#include "base/message.h"

class Connection;
class DescriptorCache;
class IWindow;

// True when the session was started; the connect window (when given) is then
// destroyed. False when the descriptors could not be loaded.
bool startSession(kx::message const& request, IWindow* connectWindow, DescriptorCache* cache,
                  Connection* connection);
