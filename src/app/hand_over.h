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

// In the child: the request from standard input; empty on any failure.
kx::message readHandOver();
