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

// The device-backed kinds (host_devices.cpp), installed after hostKinds:
// the notes table and the dashboard's five applets.
extern HostKind const hostDeviceKinds[];

class IObject;
class ITableWindow;
class ObjectMap;
class ObjectWindow;
// The notes table at {24, 1} (a comment on each object), once installed.
ObjectMap* hostNotes();
string noteComment(IObject* note);
string noteName(IObject* note);
// The object window a note opened last (null before any).
ObjectWindow* lastNoteWindow();
void releaseNoteWindow();
// A table window of the notes' names and values (count 0).
ITableWindow* createNotesTable();
// The producer of the notes' tabbed table window ("Notes Tabs", tabs
// "Names" and "Values"), which the "notes-tabs" provider reopens.
IWindowProducer* notesTabsProducer();
void setNoteComment(IObject* note, string const& text);
// The uptime the device reported at its last poll.
unsigned int hostUptime();

// The producer of the test host's plain pane windows, by subtype (null when
// there is none of that name).
IWindowProducer* hostPaneProducer(char const* subtype);
