// Taking over the socket of a connection description in a child process:
// the parent shares it for the child (WSADuplicateSocketA) and puts the
// platform's protocol information into the description beside the socket
// number; the child makes its own handle from that information.
#pragma once

#include <winsock2.h>

#include "base/message.h"

// The socket of the description: the shared one when it carries one that
// can be taken over, else the socket number it names.
SOCKET takeDescribedSocket(kx::message const& description);
