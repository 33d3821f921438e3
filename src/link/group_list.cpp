// The group and session lists (see group_list.h).
#include "link/group_list.h"

#include "base/files.h"

#include <ctype.h>

char const* const NO_SESSION = "<none>";
char const* const OWN_SESSION_NAME = "<own>";

namespace {

// Four characters long: rescan cuts exactly four characters off each session file name, so a
// suffix of another length would need that cut changed too.
char const* const SESSION_SUFFIX = ".zef";
char const* const SETTINGS_FILE = "settings.cfg.zef";

// Compares the end of text with tail letter by letter, ignoring case, so "Work.ZEF" ends in
// ".zef"; a text shorter than the tail never matches.
bool endsWithIgnoringCase(string const& text, char const* tail) {
    string t(tail);
    if (text.length() < t.length())
        return false;
    unsigned int at = text.length() - t.length();
    for (unsigned int i = 0; i < t.length(); ++i) {
        if (tolower(static_cast<unsigned char>(text[at + i])) !=
            tolower(static_cast<unsigned char>(t[i])))
            return false;
    }
    return true;
}

kx::message named(string const& name) {
    kx::message object;
    object.setString(LIST_NAME, name);
    return object;
}

} // namespace

bool hasSessionSuffix(string const& name) {
    return endsWithIgnoringCase(name, SESSION_SUFFIX);
}

bool isSessionFileName(string const& name) {
    // The suffix test ignores case but the settings file is left out only by an exact,
    // case-sensitive match.
    return hasSessionSuffix(name) && !(name == SETTINGS_FILE);
}

// An unchanged name counts nothing. Otherwise release comes first, so moving the only entry of "A"
// to "B" removes group A, then creates B or adds one to its count.
unsigned int GroupListHandler::change(string const& from, string const& to) {
    if (from == to)
        return find(to);
    release(from);
    return take(to);
}

// A new group gets the id addObject gives it and a count of 1.
unsigned int GroupListHandler::take(string const& name) {
    map<string, Group>::iterator it = m_groups.find(name);
    if (it != m_groups.end()) {
        ++it->second.count;
        return it->second.id;
    }
    kx::message object = named(name);
    unsigned int id = addObject(object);
    m_groups.insert(name, Group{id, 1});
    return id;
}

// An unknown name is ignored; at a count of zero the map entry goes before the object is removed.
void GroupListHandler::release(string const& name) {
    map<string, Group>::iterator it = m_groups.find(name);
    if (it == m_groups.end())
        return;
    if (--it->second.count > 0)
        return;
    unsigned int id = it->second.id;
    m_groups.erase(it);
    removeObject(id);
}

unsigned int GroupListHandler::find(string const& name) const {
    map<string, Group>::iterator it = m_groups.find(name);
    return it == m_groups.end() ? NO_GROUP : it->second.id;
}

unsigned int GroupListHandler::countOf(string const& name) const {
    map<string, Group>::iterator it = m_groups.find(name);
    return it == m_groups.end() ? 0 : it->second.count;
}

void SessionListHandler::rescan(string const& folder) {
    // Emptied without a notice per object: one notice of change follows.
    clearObjects();
    vector<string> names;
    listFolder(folder, names);
    for (string const& name : names) {
        if (!isSessionFileName(name))
            continue;
        // Drops the ".zef" and turns each '%' into ':', so "host%1.zef" lists as "host:1".
        string session = name.substr(0, name.length() - 4);
        for (unsigned int i = 0; i < session.length(); ++i)
            if (session[i] == '%')
                session[i] = ':';
        kx::message object = named(session);
        addObject(object);
    }
    // The two fixed entries follow the files every time, even for an empty or unreadable folder,
    // so the list is never empty.
    kx::message none = named(NO_SESSION);
    addObject(none);
    kx::message own = named(OWN_SESSION_NAME);
    addObject(own);
    notifyChanged();
}
