// Carrying a request to a new process of this program: the child is started
// as "tolvex -" and reads the request from its standard input, where the
// parent writes it as the hand-over record.
#pragma once

#include "base/message.h"

// Starts the child (program: null for this program's own file) and writes
// the request whole. False when the child could not be started or the
// request was not written whole (for instance when the child ended without
// reading it); callers treat that as failure.
bool spawnChild(kx::message const& request, char const* program = nullptr);

// Starts this program in a child process that runs the request's session
// of its own (the main window's successor, each other entry of Connect To
// All): spawnChild by default, the spawner set otherwise.
typedef bool (*ChildSpawner)(kx::message const& request);
bool spawnSessionChild(kx::message const& request);
// Replaces how such a child is started (tests record the request); null
// restores spawnChild on this program's own file.
void setChildSpawner(ChildSpawner spawner);

// In the child: the request from standard input; empty on any failure.
kx::message readHandOver();
