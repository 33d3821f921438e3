// The address book handler (see address_book.h): entries added, replaced
// and removed, the list filter, opening and saving the book's file with its
// password checks, importing and exporting address lists, and the factory
// of the three in-process lists.
#include "link/address_book.h"

#include "base/keys.h"
#include "base/stream.h"
#include "values/address_convertors.h"
#include "values/convertor.h"
#include "link/group_list.h"
#include "link/system_random.h"
#include "uik/timer.h"

namespace {

unsigned int const NO_TIMER = 0xFFFFFFFFu;
// The system's namespace of keys (SYS_TO, SYS_CMD, ...): not an entry's.
unsigned int const SYSTEM_KEYS = 0x00ff0000u;

// What reading a file found.
struct LoadResult {
    FileReadResult read;
    BookStatus status;
    bool damaged;
};

class AddressBookHandler : public LocalHandler {
public:
    AddressBookHandler()
        : LocalHandler(ADDRESS_BOOK_ID), m_savePending(false), m_saveTimer(NO_TIMER),
          m_locked(false), m_mismatch(false), m_guarded(false),
          m_macValidator(macAddressConvertor(false)),
          m_saveListener(createMemberListener(this, &AddressBookHandler::onSaveTimer)) {}

    ~AddressBookHandler() override { stopSaveTimer(); }

    void setLists(GroupListHandler* groups, SessionListHandler* sessions) {
        m_groups = groups;
        m_sessions = sessions;
    }
    GroupListHandler* groups() { return m_groups; }
    SessionListHandler* sessions() { return m_sessions; }

    void dispatch(kx::message const& request) override {
        if (request.getU32(kx::SYS_CMD, 0) != kx::CMD_ADDOBJ) {
            LocalHandler::dispatch(request);
            return;
        }
        kx::message entry(request);
        entry.removeMatching(SYSTEM_KEYS, SYSTEM_KEYS);
        kx::message refusal;
        if (refuses(entry, refusal)) {
            getHandler()->reply(request, refusal);
            return;
        }
        scheduleSave();
        unsigned int id = addEntry(entry);
        kx::message reply;
        reply.setU32(kx::STD_ID, id);
        getHandler()->reply(request, reply);
        // Subscribers hear of the stored entry once more, after the reply.
        map<unsigned int, kx::message>::iterator stored = objects().find(id);
        if (stored != objects().end())
            notify(stored->second);
    }

    kx::message getAll(kx::message const& request) override {
        kx::message page = LocalHandler::getAll(request);
        if (isError(page, nullptr, nullptr))
            return page;
        if (!m_errorText.empty())
            page.setStringArray(book::STATUS_TEXTS, vector<string>(1, m_errorText));
        if (m_mismatch)
            page.setBool(book::LOCKED, true);
        return page;
    }

    kx::message onRemoveObj(kx::message const& request) override {
        if (m_locked)
            return errorMessage(kx::ERROR_NOTALLOWED, book::LOCKED_TEXT);
        scheduleSave();
        unsigned int id = request.getU32(kx::STD_ID, 0xFFFFFFFFu);
        map<unsigned int, kx::message>::iterator entry = objects().find(id);
        if (entry == objects().end())
            return errorMessage(kx::ERROR_UNKNOWNID, string());
        giveGroupBack(id, entry->second.getString(book::GROUP));
        removeObject(id);
        return kx::message();
    }

    bool isHidden(kx::message const& entry) override {
        if (m_filterTag.empty())
            return false;
        if (!m_macValidator->isValid(entry.getString(book::ADDRESS)))
            return true;
        string tag = entry.getString(book::FILTER_TAG);
        return !tag.empty() && tag != m_filterTag;
    }

    kx::message onCommand(unsigned int command, kx::message const& request) override {
        string path = request.getString(book::ADDRESS);
        string password = request.getString(book::PASSWORD);
        switch (command) {
        case book::CMD_IMPORT:
            return importList(path);
        case book::CMD_EXPORT:
            return exportList(path, request.getBool(book::KEEP_PASSWORD, false));
        case book::CMD_OPEN: {
            kx::message reply;
            reply.setBool(book::LOCKED, !loadConfig(path, password));
            return reply;
        }
        case book::CMD_SET_PASSWORD:
            return setPassword(password);
        case book::CMD_SAVE_AS:
            return saveAs(path, password);
        case book::CMD_SESSIONS_FOLDER:
            if (m_sessions)
                m_sessions->rescan(path);
            return kx::message();
        case book::CMD_FILTER:
            m_filterTag = request.getString(book::FILTER_TAG);
            notifyChanged();
            return kx::message();
        default:
            return notImplemented(request);
        }
    }

    void onLastUnsubscribed() override { save(true); }

private:
    // Whether an entry cannot be taken, with the answer saying why. A locked
    // book shows nothing of its file, so a change would be lost when it
    // opens; a record past the limit would end every later read at it.
    bool refuses(kx::message const& entry, kx::message& refusal) {
        if (m_locked)
            refusal = errorMessage(kx::ERROR_NOTALLOWED, book::LOCKED_TEXT);
        else if (!fitsBookRecord(entry))
            refusal = errorMessage(kx::ERROR_TOOBIG, book::TOO_BIG_TEXT);
        else
            return false;
        return true;
    }

    // Adds the entry, or replaces the one with the same address and login;
    // its id.
    unsigned int addEntry(kx::message entry) {
        string address = entry.getString(book::ADDRESS);
        string login = entry.getString(book::LOGIN);
        string group = entry.getString(book::GROUP);
        for (auto const& stored : objects()) {
            if (stored.second.getString(book::ADDRESS) != address ||
                stored.second.getString(book::LOGIN) != login)
                continue;
            unsigned int id = stored.first;
            entry.setU32(book::GROUP_ID, regroup(id, stored.second.getString(book::GROUP), group));
            setObject(id, entry);
            return id;
        }
        unsigned int groupId = NO_GROUP;
        bool holds = !group.empty() && m_groups;
        if (holds)
            groupId = m_groups->take(group);
        else if (m_groups)
            groupId = m_groups->find(group);
        entry.setU32(book::GROUP_ID, groupId);
        if (!entry.hasValue(book::SESSION))
            entry.setString(book::SESSION, book::OWN_SESSION);
        unsigned int id = addObject(entry);
        if (holds)
            m_holdsGroup[id] = true;
        return id;
    }

    // An entry's group changes: the group it held (if any) is given back
    // and the new one taken; the same name changes nothing.
    unsigned int regroup(unsigned int id, string const& from, string const& to) {
        if (!m_groups)
            return NO_GROUP;
        if (from == to)
            return m_groups->find(to);
        giveGroupBack(id, from);
        m_holdsGroup[id] = true;
        return m_groups->take(to);
    }

    void giveGroupBack(unsigned int id, string const& group) {
        map<unsigned int, bool>::iterator held = m_holdsGroup.find(id);
        if (held == m_holdsGroup.end())
            return;
        m_holdsGroup.erase(held);
        if (m_groups)
            m_groups->release(group);
    }

    void emptyTable() {
        for (auto const& stored : objects())
            giveGroupBack(stored.first, stored.second.getString(book::GROUP));
        clearObjects();
        notifyChanged();
    }

    vector<kx::message> entriesInOrder() {
        vector<kx::message> entries;
        for (auto const& stored : objects())
            entries.push_back(stored.second);
        return entries;
    }

    // Another list in use: its errors and its guard are its own.
    bool loadConfig(string const& path, string const& password) {
        logStream << "loadConfig " << path << endl;
        // A change still waiting belongs to the list in use.
        save(true);
        m_path = path;
        m_password = password;
        m_locked = false;
        m_mismatch = false;
        m_guarded = false;
        m_errorText = string();
        emptyTable();
        BookContents contents;
        LoadResult result = load(path, false, password, contents);
        for (kx::message const& entry : contents.entries)
            addEntry(entry);
        if (result.read == FILE_UNREADABLE)
            guard(path + book::UNREADABLE);
        else if (result.status == BOOK_NEEDS_PASSWORD)
            m_locked = true;
        else if (result.status == BOOK_FOREIGN)
            guard(path + book::NOT_A_LIST);
        else if (result.damaged)
            guard(path + book::DAMAGED);
        return !m_locked;
    }

    // A file that does not read whole is never written over by the
    // automatic save: the list shows what could be read and says why, until
    // the user saves it elsewhere or opens another list.
    void guard(string const& text) {
        logStream << "ERROR: " << text << endl;
        m_guarded = true;
        m_errorText = text;
        notifyChanged();
    }

    // Reads the file into contents (nothing is added to the table).
    LoadResult load(string const& path, bool oldAllowed, string const& password,
                    BookContents& contents) {
        vector<unsigned char> bytes;
        FileReadResult read = readWholeFile(path, bytes);
        if (read != FILE_READ)
            return LoadResult{read, BOOK_OK, false};
        contents = readBook(bytes.data(), bytes.size(), oldAllowed, password);
        if (contents.skipped)
            logStream << "WARNING: " << contents.skipped << " records of " << path
                      << " do not read - left out" << endl;
        return LoadResult{read, contents.status, contents.damaged()};
    }

    // A failed import, export or save as: its text reaches the list's
    // clients with the next load.
    kx::message report(string const& text) {
        logStream << "ERROR: " << text << endl;
        m_errorText = text;
        notifyChanged();
        return errorMessage(kx::ERROR_FAILED, text);
    }

    // The file read whole at open: one that is gone or held just now is
    // written as then, and a held one makes the move fail and say so.
    bool checkPassword(string const& path, string const& password) {
        vector<unsigned char> bytes;
        if (readWholeFile(path, bytes) != FILE_READ)
            return true;
        return bookAcceptsPassword(bytes.data(), bytes.size(), password);
    }

    bool write(string const& path, string const& password) {
        unsigned char nonce[BOOK_NONCE_LENGTH] = {0};
        if (!password.empty() && !systemRandom(nonce, sizeof nonce)) {
            logStream << "ERROR: no random bytes for the address book's nonce" << endl;
            return false;
        }
        return writeFileSafely(path, bookBytes(entriesInOrder(), password, nonce));
    }

    void stopSaveTimer() {
        if (m_saveTimer != NO_TIMER)
            removeTimerByID(m_saveTimer);
        m_saveTimer = NO_TIMER;
    }

    void scheduleSave() {
        if (m_savePending)
            return;
        m_savePending = true;
        m_saveTimer = addTimer(book::SAVE_DELAY_MS, m_saveListener, nullptr, false);
    }

    void onSaveTimer(IBase*) {
        m_saveTimer = NO_TIMER;
        save(true);
    }

    // False when a write was due and failed or was refused.
    bool save(bool check) {
        if (!m_savePending || m_locked)
            return true;
        stopSaveTimer();
        m_savePending = false;
        if (m_guarded) {
            logStream << "WARNING: " << m_path << " is not saved over" << endl;
            return true;
        }
        if (check && !checkPassword(m_path, m_password)) {
            m_mismatch = true;
            notifyChanged();
            return false;
        }
        if (!write(m_path, m_password)) {
            m_errorText = book::SAVE_FAILED;
            notifyChanged();
            return false;
        }
        if (!m_errorText.empty()) {
            m_errorText = string();
            notifyChanged();
        }
        return true;
    }

    kx::message setPassword(string const& password) {
        m_password = password;
        if (m_locked) {
            if (!loadConfig(m_path, password))
                return errorMessage(kx::ERROR_FAILED, string());
            return kx::message();
        }
        m_savePending = true;
        if (m_mismatch && !checkPassword(m_path, password))
            return errorMessage(kx::ERROR_FAILED, string());
        m_mismatch = false;
        if (!save(false))
            return errorMessage(kx::ERROR_FAILED, book::SAVE_FAILED);
        return kx::message();
    }

    // All or nothing: a file that does not read whole adds no entry.
    kx::message importList(string const& path) {
        if (m_locked)
            return report(book::LOCKED_TEXT);
        BookContents contents;
        LoadResult result = load(path, true, string(), contents);
        if (result.read != FILE_READ)
            return report("could not read " + path);
        if (result.status == BOOK_NEEDS_PASSWORD)
            return report(path + " needs a password");
        if (result.status == BOOK_FOREIGN)
            return report(path + book::NOT_A_LIST);
        if (result.damaged)
            return report(path + book::DAMAGED);
        for (kx::message const& entry : contents.entries)
            if (!fitsBookRecord(entry))
                return report(path + ": " + book::TOO_BIG_TEXT);
        scheduleSave();
        for (kx::message const& entry : contents.entries)
            addEntry(entry);
        return kx::message();
    }

    kx::message exportList(string const& path, bool withPasswords) {
        if (!writeFileSafely(path, addressListBytes(entriesInOrder(), withPasswords)))
            return report("could not write " + path);
        return kx::message();
    }

    // An explicit save may go anywhere, the guarded file too: the user
    // chose it.
    kx::message saveAs(string const& path, string const& password) {
        if (!write(path, password))
            return report("could not save " + path);
        if (path == m_path && m_guarded) {
            m_guarded = false;
            m_errorText = string();
            notifyChanged();
        }
        return kx::message();
    }

    bool m_savePending;
    unsigned int m_saveTimer;
    Reference<GroupListHandler> m_groups;
    Reference<SessionListHandler> m_sessions;
    string m_path;
    bool m_locked;
    bool m_mismatch;
    // The file in use did not read whole: the automatic save leaves it be.
    bool m_guarded;
    string m_password;
    string m_filterTag;
    string m_errorText;
    Reference<IConvertor> m_macValidator;
    Reference<EventListener> m_saveListener;
    // Entries that hold a count on their group.
    map<unsigned int, bool> m_holdsGroup;
};

Reference<AddressBookHandler> g_book;

} // namespace

void createLocalHandlers() {
    if (g_book)
        return;
    Reference<AddressBookHandler> made(new AddressBookHandler);
    made->setLists(new GroupListHandler, new SessionListHandler);
    g_book = made;
}

void releaseLocalHandlers() {
    g_book = nullptr;
}

GroupListHandler* getGroupList() {
    return g_book ? g_book->groups() : nullptr;
}

SessionListHandler* getSessionList() {
    return g_book ? g_book->sessions() : nullptr;
}
