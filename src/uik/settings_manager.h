// The settings manager: every settings message of the process under a
// number, saved to and loaded from one settings file ("settings.cfg.zef" or a
// session's ".zef" file). Message 0 always exists and holds the application's
// own settings; other messages belong to one window or tool each, which keeps
// the number in its own settings. Beside it, the persistent registry tells
// which object stores and restores the settings of a window.
#pragma once

#include "base/geometry.h"
#include "base/reference.h"
#include "base/string.h"
#include "base/vector.h"
#include "uik/settings_message.h"

class IWindow;

class SettingsManager : public virtual IBase {
public:
    // Empties the manager (a new session): the file name goes, a new empty
    // message 0 comes; the next id stays.
    virtual void clearSettings() = 0;
    virtual bool hasSettings() = 0;
    // Takes a reference to the message and files it under a new id.
    virtual unsigned int registerSettings(IMessage* message, unsigned int flags) = 0;
    // The message of an id (its flags become the given ones). An absent id
    // gives null when newId is null; otherwise a new empty message under a
    // new id, written through newId. The manager keeps the message alive
    // until it is removed, replaced or cleared.
    virtual IMessage* getSettings(unsigned int id, unsigned int* newId, unsigned int flags) = 0;
    virtual void removeSettings(unsigned int id) = 0;
    // Appends the ids that every message other than except names as its
    // sub-records (see removeSettingsTree).
    virtual void collectSubRecordIds(IMessage* except, vector<unsigned int>& ids) = 0;
    // The user's save: stores the main window's state into message 0, then
    // writes every message to the file (name, or the current one when name
    // is empty), which then becomes the current file. True when the whole
    // file replaced the old one (saveNote names any setting too large for
    // the file, which was left out); otherwise saveProblem says why, and the
    // current file stays as it was.
    virtual bool saveSettings(string const& name) = 0;
    // The save nobody asked for (at quit, when the link drops, when a
    // window closes): as saveSettings(""), but it never writes over a file
    // that did not read whole, nor over one that another program wrote
    // since this one read or wrote it; that file is kept and the result is
    // false. With no current file there is nothing to save: true.
    virtual bool autosaveSettings() = 0;
    // Why the last save did not write the file, for the user; empty after
    // one that did.
    virtual string const& saveProblem() = 0;
    // What the last save that wrote the file left out of it, for the user:
    // the settings too large for a record. Empty when it held everything or
    // the last save did not write.
    virtual string const& saveNote() = 0;
    // Replaces every message by those of the file; a missing or unreadable
    // file leaves only an empty message 0. A file that is there but does
    // not open is tried again for about two seconds first.
    virtual void loadSettings(string const& name) = 0;
    // Why the last load did not read the file whole (it is held, forbidden
    // or damaged), for the user; empty when it did or there was no file.
    // Until the file is loaded again or saved by the user, the automatic
    // save leaves it alone.
    virtual string const& loadProblem() = 0;
    // Whether the file of loadProblem was read and is damaged; false for a
    // file that could not be opened at all (held or forbidden), which may
    // well be whole.
    virtual bool unreadFileIsDamaged() = 0;
    // Gives the current file, which was read and is damaged (see
    // unreadFileIsDamaged), a name of its own beside it (its name with ".unreadable" added, and a
    // number where that is taken), given back in keptAs. The automatic save
    // then writes a new file as usual, and the user keeps what could not be
    // read. False, with saveProblem saying why, where nothing was renamed.
    virtual bool setAsideUnreadFile(string& keptAs) = 0;
    // The file last loaded or saved; empty when none.
    virtual string const& getFileName() = 0;
};

// Picks the id of a new message and moves next past it: the first id from
// next on that is not in use, where 0xFFFFFFFE is followed by 1. Ids thus
// never take 0xFFFFFFFF, the id callers pass to always get a new message;
// they take 0 only where next started there, which the manager never does.
template <class InUse> unsigned int pickSettingsId(unsigned int& next, InUse inUse) {
    unsigned int id = next;
    while (inUse(id)) {
        next = id + 1 == 0xFFFFFFFFu ? 1 : id + 1;
        id = next;
    }
    next = id + 1 == 0xFFFFFFFFu ? 1 : id + 1;
    return id;
}

// The process-wide manager, made on first use with next id 1.
SettingsManager* getSettingsManager();
// Drops the manager and everything in it; the next use makes a fresh one.
void releaseSettingsManager();
// Shorthand for getSettingsManager()->getSettings(...).
IMessage* getSettings(unsigned int id, unsigned int* newId, unsigned int flags);

// Windows keep the ids of their own sub-records (one per tab, one per filter
// row) in their record under these keys. Removing a record with
// removeSettingsTree removes those too, and theirs in turn, so that records
// written anew at every save do not leave their sub-records behind.
void removeSettingsTree(unsigned int id);
// The same for the sub-records a record names; the record itself stays.
void removeSubSettings(IMessage* record);

// An object that keeps a window's settings.
class IPersistent : public virtual IBase {
public:
    virtual void restore(IMessage* message) = 0;
    // level: 0 from storeAllSettings; handed unchanged to contained
    // persistents, and plus one as the flags of sub-messages it obtains.
    virtual void store(IMessage* message, unsigned int level) = 0;
    ~IPersistent() override {}
};

// window answers cast(1) with its IWindow; one registration per window. No
// references are held.
void registerPersistent(IBase* window, IPersistent* persistent);
// Removes the registration when it is this persistent's; otherwise logs a
// warning and changes nothing.
void unregisterPersistent(IBase* window, IPersistent* persistent);
IPersistent* getPersistent(IWindow* window);

// Moves the main window's state into settings message 0: its IPersistent's
// store, and its placement under "winsize".
void storeAllSettings();
// Places and shows the main window from settings message 0 (or centred) and
// lets its IPersistent restore itself. A position other than (0, 0) becomes
// the window's top-left corner.
void loadAllSettings(Point const& position);
