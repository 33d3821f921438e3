// The in-process lists that the address book drives for the connect window:
// the group list (fixed id 2) of the group names its entries use, each with
// a count of the entries that hold it, and the sessions list (fixed id 5) of
// the saved session files of a folder. Objects of both are {STD_ID, string
// key 0x20fe0010 = the name}; clients load and follow them like any table,
// every other command is refused.
#pragma once

#include "base/string.h"
#include "base/tree.h"
#include "link/local_handler.h"

unsigned int const GROUP_LIST_ID = 2;
unsigned int const SESSION_LIST_ID = 5;
unsigned int const NO_GROUP = 0xFFFFFFFFu;
kx::string_id const LIST_NAME(0x20fe0010);

// The sessions list's two names that stand for no file of the folder.
extern char const* const NO_SESSION;       // "<none>": no session file
extern char const* const OWN_SESSION_NAME; // "<own>": the one named after the device

// Ends in ".zef", in any case.
bool hasSessionSuffix(string const& name);
// A file name in a sessions folder that is a session: it ends in ".zef" and
// is not the settings file.
bool isSessionFileName(string const& name);

class GroupListHandler : public LocalHandler {
public:
    GroupListHandler() : LocalHandler(GROUP_LIST_ID) {}

    // An entry's group changes from one name to another: the same name
    // gives that group's id (NO_GROUP when none) and counts nothing; else the
    // old name is released and the new one taken. The empty name counts as
    // a name here.
    unsigned int change(string const& from, string const& to);
    // One more entry holds the group (made when new); its id.
    unsigned int take(string const& name);
    // One entry fewer holds the group; at none it goes (STD_DEAD).
    void release(string const& name);
    // The group's id, NO_GROUP when there is none; counts nothing.
    unsigned int find(string const& name) const;
    // Entries holding the group; 0 when there is none.
    unsigned int countOf(string const& name) const;

private:
    struct Group {
        unsigned int id;
        unsigned int count;
    };
    map<string, Group> m_groups;
};

class SessionListHandler : public LocalHandler {
public:
    SessionListHandler() : LocalHandler(SESSION_LIST_ID) {}
    // The sessions of the folder's ".zef" files, then "<none>" and "<own>".
    void rescan(string const& folder);
};
