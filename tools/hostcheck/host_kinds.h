// The window kinds of the test host. Each kind registers, once the host is
// logged in, its launcher entries and the provider that answers the window
// manager's reopen lookups for its type. A new window kind of the object
// windows adds one HostKind to the table in host_kinds.cpp and its cases to
// e2e.sh.
#pragma once

#include "widgets/window_manager.h"

struct HostKind {
    // The type its producers answer and under which its provider registers.
    char const* type;
    void (*install)();
};

// The table of kinds, ended by a null type.
extern HostKind const hostKinds[];

// The producer of the test host's plain pane windows, by subtype (null when
// there is none of that name).
IWindowProducer* hostPaneProducer(char const* subtype);
