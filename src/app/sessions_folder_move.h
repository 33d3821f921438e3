// Moving the session files to another folder and recording that folder in
// "sessionpath", over a small file-system interface so that any step can fail
// in a test. Whatever fails, the folder the program goes on with is the one
// that holds the sessions, and the failure is named in one message.
#pragma once

#include "base/string.h"
#include "base/vector.h"

// The longest folder "sessionpath" may name.
unsigned int const SESSIONS_FOLDER_LIMIT = 260;

enum SessionRecordRead {
    SESSION_RECORD_READ,
    // There is no "sessionpath": the first start.
    SESSION_RECORD_MISSING,
    // It is there but cannot be read, or names no folder the program takes.
    SESSION_RECORD_UNREADABLE,
};

// What a path names.
enum SessionPathKind { SESSION_PATH_MISSING, SESSION_PATH_FOLDER, SESSION_PATH_OTHER };

// The file-system steps of a move; the program's are the platform's.
class ISessionFolderFiles {
public:
    virtual SessionPathKind kindOf(string const& path) = 0;
    // Appends the folder's entry names; false when it cannot be listed.
    virtual bool list(string const& folder, vector<string>& names) = 0;
    // Moves from\name to to\name, never over a file already there.
    virtual bool move(string const& from, string const& to, string const& name) = 0;
    // Makes the folder when missing; a failure shows in the moves after it.
    virtual void makeFolder(string const& folder) = 0;
    // Records the folder in "sessionpath", whole or not at all.
    virtual bool writeRecord(string const& folder) = 0;
    // The recorded folder, trimmed, when the result is SESSION_RECORD_READ.
    virtual SessionRecordRead readRecord(string& folder) = 0;

protected:
    ~ISessionFolderFiles() {}
};

struct SessionsFolderChange {
    // The folder that holds the sessions: the program goes on with it.
    string folder;
    // Empty when every step went through; else what failed, for the user.
    string problem;
};

// Moves the session files of from into to (made when missing) and records
// to. When to is no folder, nothing moves. When the folder cannot be listed, a file stays behind or
// the record cannot be written, the files that moved go back and from stays the sessions folder; a
// file that cannot go back either is named with the folder it is in.
SessionsFolderChange relocateSessions(ISessionFolderFiles& files, string const& from,
                                      string const& to);

// The sessions folder at start, for the data folder: the recorded one; with
// no record, the data folder's session files move into its "sessions"
// folder (where older versions kept them). A record that is there but
// cannot be read gives "sessions" for this run, and nothing is moved or
// written over it: it may name a folder the sessions were moved to.
SessionsFolderChange sessionsFolderAtStart(ISessionFolderFiles& files, string const& data);

// The one message that names the session files a move left where they were
// (a file of the same name was in the way, or the move failed).
string sessionFilesLeftText(vector<string> const& names);
