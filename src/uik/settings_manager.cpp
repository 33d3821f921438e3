// The settings manager and the persistent registry.
//
// Saving never reports success falsely and never damages the old file: the
// whole file goes to a temporary file in the target's folder, every write,
// the flush and the close are checked, and one replacing move puts it in
// place. Any failure deletes the temporary file and leaves the old one as it
// was, and says why in words for the user.
//
// The automatic save guards the file as the address book guards its own: a
// file that did not read whole is never replaced by what was read of it,
// and a digest of the bytes this copy last read or wrote tells whether
// another copy of the program wrote the file since; that copy's file is
// then kept.
#include "uik/settings_manager.h"

#include "base/files.h"
#include "base/stream.h"
#include "base/tree.h"
#include "crypto/sha1.h"
#include "uik/invariant.h"
#include "uik/settings_files.h"

namespace {

char const* const SUB_RECORD_KEYS[] = {"panes", "filters"};
unsigned int const DIGEST_CHUNK = 4096;
char const* const SET_ASIDE_SUFFIX = ".unreadable";
// How many numbered names a file set aside tries before giving up.
unsigned int const SET_ASIDE_NAMES = 100;
// A file that is there but does not open because another program holds it
// (a sync client, a scanner, a backup) is mostly held for a moment: the
// load tries again this often, this far apart, before it gives up on it
// for this run. Any other failure (a refusal, a folder of the name) will
// not pass by waiting and is named at once.
unsigned int const HELD_FILE_TRIES = 8;
unsigned int const HELD_FILE_PAUSE_MS = 250;

void addSubRecordIds(IMessage* record, vector<unsigned int>& ids) {
    for (char const* key : SUB_RECORD_KEYS) {
        vector<unsigned int> named;
        unpackArray32(record->get(key), named);
        for (unsigned int id : named)
            ids.push_back(id);
    }
}

struct SettingsEntry {
    unsigned int flags;
    Reference<IMessage> message;
};

enum FileDigest { DIGEST_TAKEN, DIGEST_NO_FILE, DIGEST_UNREADABLE };

// The digest of an open file's bytes from its start; false on a read error.
bool digestOpenFile(FILE* file, string& digest) {
    if (fseek(file, 0, SEEK_SET) != 0)
        return false;
    Sha1 sha1;
    unsigned char chunk[DIGEST_CHUNK];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, file)) > 0)
        sha1.update(chunk, static_cast<unsigned int>(n));
    if (ferror(file))
        return false;
    digest = sha1.digest();
    return true;
}

FileDigest digestFile(ISettingsFiles& files, string const& path, string& digest) {
    FILE* file = files.open(path, "rb");
    if (!file)
        return files.exists(path) ? DIGEST_UNREADABLE : DIGEST_NO_FILE;
    bool taken = digestOpenFile(file, digest);
    files.close(file);
    return taken ? DIGEST_TAKEN : DIGEST_UNREADABLE;
}

class FileSettingsManager : public SettingsManager {
public:
    FileSettingsManager() : m_nextId(1) { addEmptyMessageZero(); }

    void clearSettings() override {
        m_entries.clear();
        forgetFile(string());
        addEmptyMessageZero();
    }

    bool hasSettings() override { return !m_entries.empty(); }

    unsigned int registerSettings(IMessage* message, unsigned int flags) override {
        Entries const& entries = m_entries;
        unsigned int id =
            pickSettingsId(m_nextId, [&entries](unsigned int id) { return entries.contains(id); });
        SettingsEntry entry = {flags, message};
        m_entries.insert(id, entry);
        return id;
    }

    IMessage* getSettings(unsigned int id, unsigned int* newId, unsigned int flags) override {
        Entries::iterator it = m_entries.find(id);
        if (it != m_entries.end()) {
            it->second.flags = flags;
            return it->second.message;
        }
        if (!newId)
            return nullptr;
        IMessage* message = createMessage();
        *newId = registerSettings(message, flags);
        return message;
    }

    void removeSettings(unsigned int id) override { m_entries.erase(id); }

    void collectSubRecordIds(IMessage* except, vector<unsigned int>& ids) override {
        for (Entries::iterator it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->second.message.get() != except)
                addSubRecordIds(it->second.message, ids);
    }

    bool saveSettings(string const& name) override {
        storeAllSettings();
        string target = name.empty() ? m_fileName : name;
        if (target.empty()) {
            m_saveProblem = "There is no file to save the settings to.";
            m_saveNote = string();
            return false;
        }
        return write(target);
    }

    bool autosaveSettings() override;

    string const& saveProblem() override { return m_saveProblem; }

    string const& saveNote() override { return m_saveNote; }

    void loadSettings(string const& name) override;

    string const& loadProblem() override { return m_loadProblem; }

    bool unreadFileIsDamaged() override { return m_loadDamaged; }

    bool setAsideUnreadFile(string& keptAs) override;

    string const& getFileName() override { return m_fileName; }

private:
    typedef map<unsigned int, SettingsEntry> Entries;

    void addEmptyMessageZero() {
        SettingsEntry entry = {0, createMessage()};
        m_entries.insert(0, entry);
    }

    void forgetFile(string const& name) {
        m_fileName = name;
        m_loadProblem = string();
        m_loadDamaged = false;
        m_fileThere = false;
        m_digest = string();
    }

    bool readMessages(FILE* file);
    static void removeLeftovers(ISettingsFiles& files, string const& name);
    FILE* openHeldFile(ISettingsFiles& files, string const& name, unsigned int error);
    bool changedSinceRead(ISettingsFiles& files);
    bool keepFile(string const& why);
    bool write(string const& target);
    bool save(ISettingsFiles& files, string const& target, string& digest);
    bool failed(string const& target, string const& what, unsigned int error);
    bool writeMessages(FILE* file);
    void noteRefusedEntries(string const& target);

    Entries m_entries;
    unsigned int m_nextId;
    string m_fileName;
    string m_loadProblem;
    // The file was read and found damaged; false for one not read at all.
    bool m_loadDamaged = false;
    string m_saveProblem;
    string m_saveNote;
    // What this copy last read from or wrote to its file: whether there
    // was a file, and the digest of its bytes.
    bool m_fileThere = false;
    string m_digest;
};

bool FileSettingsManager::autosaveSettings() {
    if (m_fileName.empty()) {
        m_saveProblem = string();
        m_saveNote = string();
        return true;
    }
    storeAllSettings();
    if (!m_loadProblem.empty())
        return keepFile(m_loadProblem + ", so it is not saved over automatically.");
    if (changedSinceRead(*getSettingsFiles()))
        return keepFile(m_fileName +
                        " changed since it was read (another copy of the program saved it), so "
                        "it is kept as it is and these settings are not saved in it.");
    return write(m_fileName);
}

// Whether the file is not the one this copy last read or wrote: it
// appeared, or its bytes changed. One that is gone is written again; one
// held just now makes the write fail and say so.
bool FileSettingsManager::changedSinceRead(ISettingsFiles& files) {
    string digest;
    if (digestFile(files, m_fileName, digest) != DIGEST_TAKEN)
        return false;
    return !m_fileThere || digest != m_digest;
}

bool FileSettingsManager::keepFile(string const& why) {
    logStream << "ERROR: " << why << endl;
    m_saveProblem = why;
    m_saveNote = string();
    return false;
}

bool FileSettingsManager::write(string const& target) {
    string digest;
    m_saveNote = string();
    if (!save(*getSettingsFiles(), target, digest))
        return false;
    forgetFile(target);
    m_fileThere = true;
    m_digest = digest;
    m_saveProblem = string();
    noteRefusedEntries(target);
    return true;
}

// An entry the record cannot hold was left out of the file, which is
// otherwise whole and written: the save counts, and the note names what
// it left out.
void FileSettingsManager::noteRefusedEntries(string const& target) {
    vector<string> keys;
    for (Entries::iterator it = m_entries.begin(); it != m_entries.end(); ++it)
        it->second.message->refusedKeys(keys);
    if (keys.empty())
        return;
    string named = "\"" + keys[0] + "\"";
    if (keys.size() > 1)
        named += " and " + toString(keys.size() - 1) + " more";
    m_saveNote = target + " was saved without the setting " + named + ": a setting holds at most " +
                 toString(static_cast<unsigned int>(MaxSettingsEntryLength)) +
                 " bytes with its name, and a name at most " +
                 toString(static_cast<unsigned int>(MaxSettingsKeyLength)) + ".";
    logStream << "WARNING: " << m_saveNote << endl;
}

bool FileSettingsManager::writeMessages(FILE* file) {
    for (Entries::iterator it = m_entries.begin(); it != m_entries.end(); ++it) {
        IMessage* message = it->second.message;
        message->set("id", packData(it->first));
        if (message->write(file) == 0)
            return false;
    }
    return true;
}

bool FileSettingsManager::failed(string const& target, string const& what, unsigned int error) {
    m_saveNote = string();
    m_saveProblem = "Could not save " + target + ": " + what;
    if (error)
        m_saveProblem += " (" + getSettingsFiles()->errorText(error) + ")";
    m_saveProblem += ".";
    return false;
}

// The platform's error code is taken right after the failing call, before
// logging or cleaning up can change it. The digest is taken of the
// temporary file as written, before it replaces the old one.
bool FileSettingsManager::save(ISettingsFiles& files, string const& target, string& digest) {
    files.removeEmptyFolder(target);
    string folder = files.folderOf(target);
    if (folder.empty()) {
        unsigned int error = files.lastError();
        logStream << "ERROR: could not find the folder of " << target << " error=" << error << endl;
        return failed(target, "its folder cannot be found", error);
    }
    if (!files.createFolder(folder)) {
        unsigned int error = files.lastError();
        logStream << "ERROR: could not create folder " << folder << " error=" << error << endl;
        return failed(target, "the folder " + folder + " cannot be made", error);
    }
    string temporary = files.makeTemporaryFile(folder);
    if (temporary.empty()) {
        unsigned int error = files.lastError();
        logStream << "ERROR: could not create a temporary file in " << folder << " error=" << error
                  << endl;
        return failed(target, "no file can be made in " + folder, error);
    }
    logStream << "saving settings to " << temporary << "... for " << target << endl;
    FILE* file = files.open(temporary, "wb");
    if (!file) {
        unsigned int error = files.lastError();
        logStream << "ERROR: could not open " << temporary << " error=" << error << endl;
        files.remove(temporary);
        return failed(target, "the file " + temporary + " cannot be opened", error);
    }
    char const* step = nullptr;
    unsigned int error = 0;
    if (!writeMessages(file))
        step = "write";
    else if (!files.flush(file))
        step = "flush";
    if (step)
        error = files.lastError();
    if (!files.close(file) && !step) {
        step = "close";
        error = files.lastError();
    }
    if (!step && digestFile(files, temporary, digest) != DIGEST_TAKEN) {
        step = "read-back";
        error = files.lastError();
    }
    if (step) {
        logStream << "ERROR: settings " << step << " failed, " << target << " not changed" << endl;
        files.remove(temporary);
        return failed(target, string("the ") + step + " failed, and the file was not changed",
                      error);
    }
    if (!files.replace(temporary, target)) {
        error = files.lastError();
        logStream << "MoveFileEx failed error=" << error << endl;
        files.remove(temporary);
        return failed(target, "the new file cannot take its place", error);
    }
    logStream << "settings saved" << endl;
    return true;
}

// Reads every message; false when the file does not read whole: a record
// breaks off or is skipped, a message has no end record or no id, or an id
// comes twice. The automatic save would lose what was not taken.
bool FileSettingsManager::readMessages(FILE* file) {
    bool whole = true;
    for (;;) {
        long before = ftell(file);
        Reference<IMessage> message = createMessage();
        unsigned int n = message->read(file);
        long after = ftell(file);
        if (before < 0 || after < before || static_cast<unsigned long>(after - before) != n)
            whole = false;
        if (n == 0) {
            whole = whole && feof(file) && !ferror(file);
            return whole;
        }
        // Only a message cut short ran into the end of the file.
        if (feof(file))
            whole = false;
        unsigned int id;
        if (!unpackData(message->get("id"), id)) {
            logStream << "WARNING: bad message id" << endl;
            whole = false;
            continue;
        }
        if (m_entries.contains(id)) {
            whole = false;
            continue;
        }
        SettingsEntry entry = {0, message};
        m_entries.insert(id, entry);
    }
}

void FileSettingsManager::loadSettings(string const& name) {
    m_entries.clear();
    forgetFile(name);
    ISettingsFiles& files = *getSettingsFiles();
    removeLeftovers(files, name);
    FILE* file = name.empty() ? nullptr : files.open(name, "rb");
    unsigned int error = file ? 0 : files.lastError();
    if (!file && !name.empty() && files.exists(name))
        file = openHeldFile(files, name, error);
    if (file) {
        bool whole = readMessages(file);
        string digest;
        bool digested = digestOpenFile(file, digest);
        files.close(file);
        if (!whole)
            m_loadProblem = name + " is damaged: it does not read whole";
        else if (!digested)
            m_loadProblem = name + " cannot be read whole";
        m_loadDamaged = !whole;
        m_fileThere = true;
        m_digest = digest;
    }
    if (!m_loadProblem.empty())
        logStream << "ERROR: " << m_loadProblem << endl;
    if (!m_entries.contains(0))
        addEmptyMessageZero();
}

// Saves killed on their way left their temporary files beside the file;
// those that nobody holds go. A session's folder is any the user chose:
// only the settings' own names go.
void FileSettingsManager::removeLeftovers(ISettingsFiles& files, string const& name) {
    string folder = name.empty() ? string() : files.folderOf(name);
    if (folder.empty())
        return;
    unsigned int removed = removeStaleTempFiles(folder, SETTINGS_TEMP_PREFIX);
    if (removed)
        logStream << "removed " << removed << " temporary files left by earlier saves from "
                  << folder << endl;
}

// A file that is there but did not open: tried again for a while as long
// as another program holds it; the problem names it when it stays shut.
FILE* FileSettingsManager::openHeldFile(ISettingsFiles& files, string const& name,
                                        unsigned int error) {
    for (unsigned int tries = 1; tries < HELD_FILE_TRIES && files.isHeldByAnother(error); ++tries) {
        files.pause(HELD_FILE_PAUSE_MS);
        if (FILE* file = files.open(name, "rb"))
            return file;
        error = files.lastError();
        if (!files.exists(name))
            return nullptr;
    }
    m_loadProblem = name + " cannot be read (" + files.errorText(error) + ")";
    if (files.isHeldByAnother(error))
        m_loadProblem += ", also when tried again: another program holds it";
    return nullptr;
}

bool FileSettingsManager::setAsideUnreadFile(string& keptAs) {
    m_saveNote = string();
    if (m_loadProblem.empty()) {
        m_saveProblem = "There is no unreadable settings file to set aside.";
        return false;
    }
    // Only what was read and found damaged: a file that did not open may be
    // whole, held by another program for a moment.
    if (!m_loadDamaged) {
        m_saveProblem = m_fileName + " was not read, so it is not set aside.";
        return false;
    }
    ISettingsFiles& files = *getSettingsFiles();
    for (unsigned int n = 1; n <= SET_ASIDE_NAMES; ++n) {
        string name = m_fileName + SET_ASIDE_SUFFIX;
        if (n > 1)
            name += "-" + toString(n);
        if (files.exists(name))
            continue;
        if (!files.rename(m_fileName, name)) {
            unsigned int error = files.lastError();
            m_saveProblem = "Could not rename " + m_fileName + " to " + name + " (" +
                            files.errorText(error) + ").";
            logStream << "ERROR: " << m_saveProblem << endl;
            return false;
        }
        logStream << "set aside the unreadable " << m_fileName << " as " << name << endl;
        keptAs = name;
        string fileName = m_fileName;
        forgetFile(fileName);
        m_saveProblem = string();
        return true;
    }
    m_saveProblem = "Could not set " + m_fileName + " aside: every name for it is taken.";
    logStream << "ERROR: " << m_saveProblem << endl;
    return false;
}

Reference<SettingsManager>& managerHolder() {
    static Reference<SettingsManager> holder;
    return holder;
}

typedef map<IWindow*, IPersistent*> PersistentRegistry;

// Never destroyed: a window's destructor leaves it, and a window kept by an
// object made before the first registration ends at exit after it would have.
PersistentRegistry& persistentRegistry() {
    static PersistentRegistry& registry = *new PersistentRegistry;
    return registry;
}

IWindow* windowOf(IBase* object) {
    IWindow* window = object ? static_cast<IWindow*>(object->cast(1)) : nullptr;
    if (!window)
        toolkitAssert("uik/persist", __LINE__);
    return window;
}

} // namespace

SettingsManager* getSettingsManager() {
    Reference<SettingsManager>& holder = managerHolder();
    if (!holder)
        holder = new FileSettingsManager;
    return holder;
}

void releaseSettingsManager() {
    managerHolder() = nullptr;
}

namespace {

// A work list, not recursion: a damaged file may chain records deeply or
// name a record from itself; each record is removed before its sub-records
// are read, so none is visited twice. Record 0 is the application's own.
void removeNamedRecords(vector<unsigned int> ids) {
    SettingsManager* manager = getSettingsManager();
    while (!ids.empty()) {
        unsigned int id = ids.back();
        ids.pop_back();
        Reference<IMessage> record(id ? manager->getSettings(id, nullptr, 0) : nullptr);
        if (!record)
            continue;
        manager->removeSettings(id);
        addSubRecordIds(record, ids);
    }
}

} // namespace

void removeSettingsTree(unsigned int id) {
    vector<unsigned int> ids;
    ids.push_back(id);
    removeNamedRecords(ids);
}

void removeSubSettings(IMessage* record) {
    if (!record)
        return;
    vector<unsigned int> ids;
    addSubRecordIds(record, ids);
    removeNamedRecords(ids);
}

IMessage* getSettings(unsigned int id, unsigned int* newId, unsigned int flags) {
    return getSettingsManager()->getSettings(id, newId, flags);
}

void registerPersistent(IBase* window, IPersistent* persistent) {
    IWindow* key = windowOf(window);
    if (!persistentRegistry().insert(key, persistent).inserted)
        toolkitAssert("uik/persist", __LINE__);
}

void unregisterPersistent(IBase* window, IPersistent* persistent) {
    IWindow* key = windowOf(window);
    PersistentRegistry& registry = persistentRegistry();
    PersistentRegistry::iterator it = registry.find(key);
    if (it == registry.end() || it->second != persistent) {
        logStream << "WARNING unregistering unregisterded persitent" << endl;
        return;
    }
    registry.erase(it);
}

IPersistent* getPersistent(IWindow* window) {
    PersistentRegistry& registry = persistentRegistry();
    PersistentRegistry::iterator it = registry.find(window);
    return it == registry.end() ? nullptr : it->second;
}
