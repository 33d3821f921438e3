// The settings manager and the persistent registry.
//
// Saving never reports success falsely and never damages the old file: the
// whole file goes to a temporary file in the target's folder, every write,
// the flush and the close are checked, and one replacing move puts it in
// place. Any failure deletes the temporary file and leaves the old one as it
// was.
#include "uik/settings_manager.h"

#include "base/stream.h"
#include "base/tree.h"
#include "uik/invariant.h"
#include "uik/settings_files.h"

namespace {

char const* const SUB_RECORD_KEYS[] = {"panes", "filters"};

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

class FileSettingsManager : public SettingsManager {
public:
    FileSettingsManager() : m_nextId(1) { addEmptyMessageZero(); }

    void clearSettings() override {
        m_entries.clear();
        m_fileName = string();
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
        if (!name.empty())
            m_fileName = name;
        if (m_fileName.empty())
            return false;
        return save(*getSettingsFiles());
    }

    void loadSettings(string const& name) override;

    string const& getFileName() override { return m_fileName; }

private:
    typedef map<unsigned int, SettingsEntry> Entries;

    void addEmptyMessageZero() {
        SettingsEntry entry = {0, createMessage()};
        m_entries.insert(0, entry);
    }

    bool save(ISettingsFiles& files);
    bool writeMessages(FILE* file);

    Entries m_entries;
    unsigned int m_nextId;
    string m_fileName;
};

bool FileSettingsManager::writeMessages(FILE* file) {
    for (Entries::iterator it = m_entries.begin(); it != m_entries.end(); ++it) {
        IMessage* message = it->second.message;
        message->set("id", packData(it->first));
        if (message->write(file) == 0)
            return false;
    }
    return true;
}

// The platform's error code is taken right after the failing call, before
// logging or cleaning up can change it.
bool FileSettingsManager::save(ISettingsFiles& files) {
    files.removeEmptyFolder(m_fileName);
    string folder = files.folderOf(m_fileName);
    if (folder.empty()) {
        unsigned int error = files.lastError();
        logStream << "ERROR: could not find the folder of " << m_fileName << " error=" << error
                  << endl;
        return false;
    }
    if (!files.createFolder(folder)) {
        unsigned int error = files.lastError();
        logStream << "ERROR: could not create folder " << folder << " error=" << error << endl;
        return false;
    }
    string temporary = files.makeTemporaryFile(folder);
    if (temporary.empty()) {
        unsigned int error = files.lastError();
        logStream << "ERROR: could not create a temporary file in " << folder << " error=" << error
                  << endl;
        return false;
    }
    logStream << "saving settings to " << temporary << "... for " << m_fileName << endl;
    FILE* file = files.open(temporary, "wb");
    if (!file) {
        unsigned int error = files.lastError();
        logStream << "ERROR: could not open " << temporary << " error=" << error << endl;
        files.remove(temporary);
        return false;
    }
    char const* failed = nullptr;
    if (!writeMessages(file))
        failed = "write";
    else if (!files.flush(file))
        failed = "flush";
    if (!files.close(file) && !failed)
        failed = "close";
    if (failed) {
        logStream << "ERROR: settings " << failed << " failed, " << m_fileName << " not changed"
                  << endl;
        files.remove(temporary);
        return false;
    }
    if (!files.replace(temporary, m_fileName)) {
        unsigned int error = files.lastError();
        logStream << "MoveFileEx failed error=" << error << endl;
        files.remove(temporary);
        return false;
    }
    logStream << "settings saved" << endl;
    return true;
}

void FileSettingsManager::loadSettings(string const& name) {
    m_entries.clear();
    m_fileName = name;
    ISettingsFiles& files = *getSettingsFiles();
    FILE* file = files.open(name, "rb");
    if (file) {
        for (;;) {
            Reference<IMessage> message = createMessage();
            if (message->read(file) == 0)
                break;
            unsigned int id;
            if (!unpackData(message->get("id"), id)) {
                logStream << "WARNING: bad message id" << endl;
                continue;
            }
            if (!m_entries.contains(id)) {
                SettingsEntry entry = {0, message};
                m_entries.insert(id, entry);
            }
        }
        files.close(file);
    }
    if (!m_entries.contains(0))
        addEmptyMessageZero();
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
