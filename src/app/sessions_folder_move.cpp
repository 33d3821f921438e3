// Moving the sessions folder (see sessions_folder_move.h). The record is
// written last: until it names the new folder, the old one is the sessions
// folder, so every failure before or at that step brings the files back.
#include "app/sessions_folder_move.h"

#include "app/connect_settings.h"
#include "link/group_list.h"

namespace {

string namesText(vector<string> const& names) {
    string text;
    for (unsigned int i = 0; i < names.size(); ++i) {
        if (i)
            text += ", ";
        text += names[i];
    }
    return text;
}

// Whether "sessionpath" can hold the folder so that it reads back the same:
// one line, no blanks at either end that reading would trim, within the
// limit.
bool isRecordable(string const& folder) {
    return !folder.empty() && folder.size() <= SESSIONS_FOLDER_LIMIT &&
           folder.find('\n') == string::npos && folder.find('\r') == string::npos &&
           trimmedText(folder) == folder;
}

// Moves the named files back from to into from; the names of those that
// stay in to.
vector<string> moveBack(ISessionFolderFiles& files, string const& from, string const& to,
                        vector<string> const& moved) {
    vector<string> stuck;
    for (string const& name : moved)
        if (!files.move(to, from, name))
            stuck.push_back(name);
    return stuck;
}

// The sentence for files a roll-back could not bring back, or nothing.
string stuckText(vector<string> const& stuck, string const& to) {
    if (stuck.empty())
        return string();
    return " These session files could not be moved back and are in " + to + ": " +
           namesText(stuck);
}

} // namespace

SessionsFolderChange relocateSessions(ISessionFolderFiles& files, string const& from,
                                      string const& to) {
    SessionsFolderChange change = {from, string()};
    if (to == from)
        return change;
    if (!isRecordable(to)) {
        change.problem = "The folder " + to +
                         " cannot be recorded as the sessions folder (too long, or blanks at "
                         "its ends), so no session file was moved.";
        return change;
    }
    files.makeFolder(to);
    SessionPathKind kind = files.kindOf(to);
    if (kind != SESSION_PATH_FOLDER) {
        change.problem =
            kind == SESSION_PATH_MISSING
                ? "The folder " + to + " could not be made, so no session file was moved."
                : to + " is a file, not a folder, so no session file was moved.";
        return change;
    }
    vector<string> names;
    if (!files.list(from, names)) {
        change.problem = "The sessions folder " + from +
                         " could not be read, so no session file was moved and it stays as it was.";
        return change;
    }
    vector<string> moved;
    vector<string> left;
    for (string const& name : names) {
        if (!isSessionFileName(name))
            continue;
        if (files.move(from, to, name))
            moved.push_back(name);
        else
            left.push_back(name);
    }
    if (!left.empty()) {
        change.problem =
            sessionFilesLeftText(left) + "." + stuckText(moveBack(files, from, to, moved), to);
        return change;
    }
    if (files.writeRecord(to)) {
        change.folder = to;
        return change;
    }
    change.problem = "The new sessions folder could not be recorded, so the session files went "
                     "back and the sessions folder stays " +
                     from + "." + stuckText(moveBack(files, from, to, moved), to);
    return change;
}

SessionsFolderChange sessionsFolderAtStart(ISessionFolderFiles& files, string const& data) {
    SessionsFolderChange change = {data, string()};
    if (data.empty())
        return change;
    string sessions = data + "\\sessions";
    string recorded;
    SessionRecordRead read = files.readRecord(recorded);
    if (read == SESSION_RECORD_READ && !recorded.empty()) {
        change.folder = recorded;
        return change;
    }
    files.makeFolder(sessions);
    if (read == SESSION_RECORD_UNREADABLE) {
        change.folder = sessions;
        change.problem = "The record of the sessions folder could not be read, so sessions are "
                         "looked for in " +
                         sessions + " for now.";
        return change;
    }
    return relocateSessions(files, data, sessions);
}

string sessionFilesLeftText(vector<string> const& names) {
    return "These session files were not moved, so the sessions folder stays as it was "
           "(the new folder may hold files of the same name): " +
           namesText(names);
}
