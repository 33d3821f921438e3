// The session start: turns a logged-in connection and its request into a
// running main window in this process. The connect window calls it once the
// descriptors are current; the program's entry calls it for a request handed
// over by a parent process (no window, no cache, no connection: the
// connection is rebuilt from the request's hand-over).
#pragma once

#include "base/message.h"

namespace req {
// The device's file list "list" as the parent fetched it: the child checks
// its cache against it instead of fetching the list again. (The hand-over's
// connection, proxy state and legacy flag are handover::SESSION_*.)
kx::raw_id const REQ_DESCRIPTOR_LIST(0x300003ec);
} // namespace req

class Connection;
class DescriptorCache;
class IWindow;

// True when the session was started; the connect window (when given) is then
// destroyed. False when the descriptors could not be loaded.
bool startSession(kx::message const& request, IWindow* connectWindow, DescriptorCache* cache,
                  Connection* connection);

// Lets go of the started session's descriptor cache (its fetcher lets go of
// the connection); the main window calls it at its end, before the
// connection is released.
void releaseSessionCache();
