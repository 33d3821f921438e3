// Handing a live session to a new process of the program: the parent starts
// "<program> -" with a pipe as its standard input and writes the request
// there (a 32-bit length, then the request's byte form) carrying the
// connection's description, the session proxy's keys and whether the legacy
// layer is in use; the child reads it, takes the connection over and restores
// the keys, so the session goes on without a new login.
#pragma once

#include "base/message.h"

namespace handover {
kx::message_id const SESSION_CONNECTION(0x280003eb);
kx::message_id const SESSION_PROXY_STATE(0x280003fa);
kx::bool_id const SESSION_LEGACY(0x000003fc);
// The child's handle of an event it signals once it holds the connection:
// the parent then closes its own handle of the socket.
kx::u64_id const SESSION_TAKEN_SIGNAL(0x100003fd);
} // namespace handover

// Parent: starts the program file (null: this program) with the argument
// "-" and hands it the request with the current session, then lets the
// session go here (looper and connection are released). This process keeps
// its handle of the socket only until the child says it took the connection
// (or ends), so the link closes when the child closes it. False when the
// child could not be started or given the request; the session then stays
// here. A process that goes on without the session (keepLooper) keeps its
// looper, whose in-process endpoints still serve it; only the connection
// is let go.
bool handOverSession(char const* program, kx::message const& request, bool keepLooper = false);

// Child: reads the request from standard input; false, with an empty
// request, on a broken or missing one.
bool readHandedOverRequest(kx::message& request);

// Parent: writes the request record whole to a pipe's write end (a HANDLE);
// false when it was not written whole.
bool writeRequestToPipe(void* pipe, kx::message const& request);

// Session start: takes the connection over, tells the parent so, and
// restores the session keys when the request carries them (their keys are
// removed from the request). False when it carried no connection.
bool startHandedOverSession(kx::message& request);
