// How the main window starts its successor: after a lost connection or a
// Disconnect, this program runs again in a child process that reads the
// session's request (with the window's position and the reconnect flags)
// from its standard input and shows the connect window.
#pragma once

#include "base/message.h"

typedef bool (*ChildSpawner)(kx::message const& request);

// Replaces how the child is started (tests record the request); null
// restores spawnChild on this program's own file.
void setChildSpawner(ChildSpawner spawner);
