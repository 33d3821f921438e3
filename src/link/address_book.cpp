// The address book handler (see address_book.h): entries added, replaced
// and removed (found by address and login through an index), each measured
// as it will be stored, the list filter, opening and saving the book's file
// with its password checks and the guard that keeps the automatic save off
// a file that did not read whole or that another program wrote since,
// importing and exporting address lists, and the factory of the three
// in-process lists.
#include "link/address_book.h"
#include "link/entry_index.h"

#include "base/files.h"
#include "base/keys.h"
#include "base/stream.h"
#include "values/address_convertors.h"
#include "values/convertor.h"
#include "crypto/wipe.h"
#include "link/group_list.h"
#include "link/system_random.h"
#include "uik/timer.h"

#include <string.h>

namespace {

unsigned int const NO_TIMER = 0xFFFFFFFFu;
// The system's namespace of keys (SYS_TO, SYS_CMD, ...): not an entry's.
unsigned int const SYSTEM_KEYS = 0x00ff0000u;
// No stored entry (table ids start at 1).
unsigned int const NO_ENTRY = 0;

// What identifies an entry is its address and login, byte for byte; the
// index holds their hash, and entries whose hashes meet are told apart by
// their fields. A long book is indexed without a copy of either text.
unsigned int keyHash(kx::message const& entry) {
    string const& address = entry.getStringRef(book::ADDRESS);
    string const& login = entry.getStringRef(book::LOGIN);
    return entryKeyHash(address.data(), address.length(), login.data(), login.length());
}

bool sameKey(kx::message const& a, kx::message const& b) {
    return a.getStringRef(book::ADDRESS) == b.getStringRef(book::ADDRESS) &&
           a.getStringRef(book::LOGIN) == b.getStringRef(book::LOGIN);
}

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
          m_retrying(false), m_retryDelay(book::SAVE_RETRY_MS), m_importRunning(false),
          m_importReading(false), m_importChecked(0), m_importNext(0), m_importTimer(NO_TIMER),
          m_locked(false), m_mismatch(false), m_guarded(false), m_fileThere(false),
          m_macValidator(macAddressConvertor(false)),
          m_saveListener(createMemberListener(this, &AddressBookHandler::onSaveTimer)),
          m_importListener(createMemberListener(this, &AddressBookHandler::onImportTimer)) {
        setPageObjects(book::LOAD_PAGE_ENTRIES);
    }

    ~AddressBookHandler() override {
        stopSaveTimer();
        if (m_importTimer != NO_TIMER)
            removeTimerByID(m_importTimer);
    }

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
        finishImport();
        kx::message entry(request);
        entry.removeMatching(SYSTEM_KEYS, SYSTEM_KEYS);
        unsigned int replaces = findEntry(entry);
        sealTypedPassword(entry, replaces);
        kx::message stored = storedForm(entry, replaces);
        kx::message refusal;
        if (refuses(stored, refusal)) {
            getHandler()->reply(request, refusal);
            return;
        }
        scheduleSave();
        unsigned int id = store(stored, replaces, true);
        kx::message reply;
        reply.setU32(kx::STD_ID, id);
        getHandler()->reply(request, reply);
        // Subscribers hear of the stored entry once more, after the reply.
        ObjectTable::iterator told = objects().find(id);
        if (told != objects().end())
            notify(told->second);
    }

    kx::message getAll(kx::message const& request) override {
        kx::message page = LocalHandler::getAll(request);
        if (isError(page, nullptr, nullptr))
            return page;
        // A book whose file another copy gave another password says so
        // beside its lock: the prompt the client shows has a reason.
        string reason = m_errorText.empty() && m_mismatch ? mismatchReason() : m_errorText;
        if (!reason.empty())
            page.setStringArray(book::STATUS_TEXTS, vector<string>(1, reason));
        if (m_mismatch)
            page.setBool(book::LOCKED, true);
        if (!m_noticeText.empty())
            page.setString(book::NOTICE_TEXT, m_noticeText);
        return page;
    }

    kx::message onRemoveObj(kx::message const& request) override {
        if (m_locked)
            return errorMessage(kx::ERROR_NOTALLOWED, book::LOCKED_TEXT);
        finishImport();
        scheduleSave();
        unsigned int id = request.getU32(kx::STD_ID, 0xFFFFFFFFu);
        ObjectTable::iterator entry = objects().find(id);
        if (entry == objects().end())
            return errorMessage(kx::ERROR_UNKNOWNID, string());
        giveGroupBack(id, entry->second.getString(book::GROUP));
        unindex(entry->second, id);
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
        WipeOnExit<string> wipePassword(password);
        switch (command) {
        case book::CMD_IMPORT:
            return importList(path);
        case book::CMD_EXPORT:
            return exportList(path, request.getBool(book::KEEP_PASSWORD, false));
        case book::CMD_OPEN:
            return openList(path, password, request.getBool(book::DISCARD_UNSAVED, false));
        case book::CMD_SET_PASSWORD:
            if (request.getBool(book::UNLOCK_ONLY, false) && !m_locked && !m_mismatch)
                return errorMessage(kx::ERROR_FAILED, book::NOT_LOCKED_TEXT);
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
        else if (!savable(entry))
            refusal = errorMessage(kx::ERROR_TOOBIG, book::TOO_BIG_TEXT);
        else
            return false;
        return true;
    }

    // The stored entry with the entry's address and login; NO_ENTRY when
    // there is none. An index keeps it, so that opening and importing a
    // long list take time in proportion to it.
    unsigned int findEntry(kx::message const& entry) const {
        return m_byKey.find(keyHash(entry), [this, &entry](unsigned int id) {
            return sameKey(objects().find(id)->second, entry);
        });
    }

    void unindex(kx::message const& entry, unsigned int id) { m_byKey.erase(keyHash(entry), id); }

    // A password that comes from a client is sealed once, here (the
    // unchanged password of the entry it replaces keeps its sealed bytes);
    // sealed bytes a client sends are not taken.
    void sealTypedPassword(kx::message& entry, unsigned int replaces) const {
        string password = entry.getString(book::PASSWORD);
        WipeOnExit<string> wipePassword(password);
        if (password.empty()) {
            entry.removeValue(book::SEALED_PASSWORD);
            return;
        }
        if (replaces != NO_ENTRY) {
            kx::message const& replaced = objects().find(replaces)->second;
            if (replaced.hasValue(book::SEALED_PASSWORD) && replaced.hasValue(book::PASSWORD) &&
                replaced.getStringRef(book::PASSWORD) == password) {
                entry.setRaw(book::SEALED_PASSWORD, replaced.getRaw(book::SEALED_PASSWORD));
                return;
            }
        }
        sealEntryPassword(entry);
    }

    // The entry as it will be stored, for its size check and its storing
    // alike: a new entry with its session, and an edit that leaves the
    // password empty with the sealed password of the entry it replaces when
    // that one did not open here (the form had none to show).
    kx::message storedForm(kx::message entry, unsigned int replaces) const {
        makeStoredForm(entry, replaces);
        return entry;
    }

    // The same, in place: an entry taken from a file is not copied.
    void makeStoredForm(kx::message& entry, unsigned int replaces) const {
        if (replaces == NO_ENTRY) {
            if (!entry.hasValue(book::SESSION))
                entry.setString(book::SESSION, book::OWN_SESSION);
            return;
        }
        kx::message const& replaced = objects().find(replaces)->second;
        if (replaced.hasValue(book::SEALED_PASSWORD) && !replaced.hasValue(book::PASSWORD) &&
            !entry.hasValue(book::SEALED_PASSWORD) && entry.getStringRef(book::PASSWORD).empty() &&
            entry.getBool(book::KEEP_PASSWORD, true)) {
            entry.removeValue(book::PASSWORD);
            entry.setRaw(book::SEALED_PASSWORD, replaced.getRaw(book::SEALED_PASSWORD));
        }
    }

    // Stores an entry in its stored form, in place of the one it replaces
    // or under a new id; its id. tell: the subscribers hear of it (a batch
    // read from a file is told once, after it).
    unsigned int store(kx::message& stored, unsigned int replaces, bool tell) {
        // Nothing refers into it any more: the table's copies of it (a save's
        // list of entries, a page) share it.
        stored.settle();
        if (replaces != NO_ENTRY) {
            string group = stored.getString(book::GROUP);
            string was = objects().find(replaces)->second.getString(book::GROUP);
            stored.setU32(book::GROUP_ID, regroup(replaces, was, group));
            setObject(replaces, stored, tell);
            return replaces;
        }
        // Read in place, and done with before the entry is written to.
        string const& group = stored.getStringRef(book::GROUP);
        unsigned int groupId = NO_GROUP;
        bool holds = !group.empty() && m_groups;
        if (holds)
            groupId = m_groups->take(group);
        else if (m_groups)
            groupId = m_groups->find(group);
        stored.setU32(book::GROUP_ID, groupId);
        unsigned int id = addObject(stored, tell);
        m_byKey.insert(keyHash(stored), id);
        if (holds)
            m_holdsGroup[id] = true;
        return id;
    }

    // Whether the entry, as it would be stored now, can be saved. Its plain
    // password is sealed here first, as Add does (the sealed form is the
    // larger one), so that storing the entry seals nothing again.
    bool wouldFit(kx::message& entry) const {
        if (!entry.hasValue(book::SEALED_PASSWORD) && !entry.getStringRef(book::PASSWORD).empty())
            sealEntryPassword(entry);
        return savable(storedForm(entry, findEntry(entry)));
    }

    // Whether a stored entry can be saved, now and in every book that reads
    // it again: measured with its id and group id at their widest, and with
    // the session a new entry gets (a book opened again gives them afresh).
    static bool savable(kx::message const& entry) {
        // Most entries lie far below the limit with all three added: they
        // need no copy to measure (a book of a hundred thousand entries
        // would make one each at every open).
        unsigned int const u32Field = 4 + 4, stringField = 4 + 2;
        unsigned int const added = 2 * u32Field + stringField + strlen(book::OWN_SESSION);
        if (entry.getFlatSize() <= BOOK_MAX_RECORD - added)
            return true;
        kx::message stored(entry);
        stored.setU32(kx::STD_ID, 0xFFFFFFFFu);
        stored.setU32(book::GROUP_ID, NO_GROUP);
        if (!stored.hasValue(book::SESSION))
            stored.setString(book::SESSION, book::OWN_SESSION);
        return fitsBookRecord(stored);
    }

    // Stores an entry read from a file without telling anyone; as stored.
    // A plain password (an address list's, an older book's) is sealed now,
    // once (an import's entries were sealed as they were measured), unless
    // the book has a master password: its file holds the plain passwords,
    // and a long book unlocked at its prompt would seal every one for
    // nothing; they are sealed once the book is written without one. The
    // entry is taken over (it is left empty): a long book's entries are
    // stored without a copy each.
    kx::message takeEntry(kx::message& entry) {
        kx::message stored;
        stored.swap(entry);
        unsigned int replaces = findEntry(stored);
        makeStoredForm(stored, replaces);
        if (m_password.empty() && !stored.hasValue(book::SEALED_PASSWORD) &&
            !stored.getStringRef(book::PASSWORD).empty())
            sealEntryPassword(stored);
        store(stored, replaces, false);
        return stored;
    }

    // Entries kept under a master password hold their passwords plain only:
    // written without one, they are sealed first, once, without telling the
    // subscribers (the sealed bytes show nowhere).
    void sealWaitingPasswords() {
        vector<unsigned int> waiting;
        for (auto const& stored : objects())
            if (!stored.second.hasValue(book::SEALED_PASSWORD) &&
                !stored.second.getStringRef(book::PASSWORD).empty())
                waiting.push_back(stored.first);
        for (unsigned int id : waiting) {
            kx::message entry(objects().find(id)->second);
            sealEntryPassword(entry);
            setObject(id, entry, false);
        }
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
        auto held = m_holdsGroup.find(id);
        if (held == m_holdsGroup.end())
            return;
        m_holdsGroup.erase(held);
        if (m_groups)
            m_groups->release(group);
    }

    // The entries of the list before leave every subscriber's copy at once
    // (a copy that merged the next list's entries into them would show and
    // write their fields); the caller tells them to load once the table is
    // whole again.
    void emptyTable() {
        for (auto const& stored : objects())
            giveGroupBack(stored.first, stored.second.getString(book::GROUP));
        removeAllObjects();
        m_byKey.clear();
    }

    vector<kx::message> entriesInOrder() {
        vector<kx::message> entries;
        for (auto const& stored : objects())
            entries.push_back(stored.second);
        return entries;
    }

    // A change still waiting belongs to the list in use: it is written
    // first, and where it cannot be, the other list is not opened unless the
    // user chose to leave the change unsaved.
    kx::message openList(string const& path, string const& password, bool discard) {
        if (!save(true)) {
            if (!discard)
                return errorMessage(kx::ERROR_FAILED, unsavedReason());
            logStream << "WARNING: the changes to " << m_path << " are left unsaved" << endl;
        }
        kx::message reply;
        reply.setBool(book::LOCKED, !loadConfig(path, password));
        return reply;
    }

    // Another list in use: its errors, its guard and its pending save are
    // its own.
    bool loadConfig(string const& path, string const& password) {
        logStream << "loadConfig " << path << endl;
        stopSaveTimer();
        m_savePending = false;
        m_retryDelay = book::SAVE_RETRY_MS;
        m_path = path;
        m_password = password;
        m_locked = false;
        m_mismatch = false;
        m_guarded = false;
        m_errorText = string();
        emptyTable();
        string folder = folderOf(path);
        removeLeftovers(folder);
        vector<unsigned char> bytes;
        FileReadResult read = readWholeFile(path, bytes);
        rememberFile(read, bytes);
        BookContents contents;
        LoadResult result = parse(path, read, bytes, false, password, contents);
        bool allFit = true;
        unsigned int closed = 0;
        for (kx::message& entry : contents.entries) {
            kx::message stored = takeEntry(entry);
            allFit = savable(stored) && allFit;
            if (stored.hasValue(book::SEALED_PASSWORD) && !stored.hasValue(book::PASSWORD))
                ++closed;
        }
        m_noticeText = closed ? path + ": " + passwordsClosedText(closed) : string();
        if (read == FILE_UNREADABLE)
            guard(path + book::UNREADABLE);
        else if (read == FILE_MISSING && !folderExists(folder))
            report(folder + book::FOLDER_MISSING);
        else if (result.status == BOOK_NEEDS_PASSWORD)
            m_locked = true;
        else if (result.status == BOOK_FOREIGN)
            guard(path + book::NOT_A_LIST);
        else if (result.damaged)
            guard(path + book::DAMAGED);
        else if (!allFit)
            guard(path + ": " + book::TOO_BIG_TEXT);
        notifyChanged();
        return !m_locked;
    }

    static string passwordsClosedText(unsigned int closed) {
        return closed == 1 ? string("1 saved password does not open for this user (kept as it is)")
                           : toString(closed) +
                                 " saved passwords do not open for this user (kept as they are)";
    }

    // Saves of copies that were killed on the way leave their temporary
    // files beside the book (as large as the book); those of copies still
    // running are theirs. The book's folder is any the user chose: only
    // the saves' own names go, never another writer's or an older pattern.
    static void removeLeftovers(string const& folder) {
        unsigned int removed = removeStaleTempFiles(folder, SAVE_TEMP_PREFIX);
        if (removed)
            logStream << "removed " << removed << " temporary files left by earlier saves from "
                      << (folder.empty() ? string(".") : folder) << endl;
    }

    // A file that does not read whole, or that another program wrote since
    // this copy read it, is never written over by the automatic save: the
    // list shows what it holds and says why, until the user saves it
    // elsewhere or opens a list again. The caller tells the subscribers.
    void guard(string const& text) {
        logStream << "ERROR: " << text << endl;
        m_guarded = true;
        m_guardText = text;
        m_errorText = text;
    }

    // What this copy read from or wrote to its file last.
    void rememberFile(FileReadResult read, vector<unsigned char> const& bytes) {
        m_fileThere = read == FILE_READ;
        m_fileDigest = m_fileThere ? fileDigest(bytes) : vector<unsigned char>();
    }

    // Whether the file is not the one this copy last read or wrote: it
    // appeared, or its bytes changed. One that is gone is written again; one
    // held just now makes the write fail and say so.
    bool changedSinceRead(FileReadResult read, vector<unsigned char> const& onDisk) const {
        if (read != FILE_READ)
            return false;
        return !m_fileThere || fileDigest(onDisk) != m_fileDigest;
    }

    // Reads the file into contents (nothing is added to the table).
    LoadResult load(string const& path, bool oldAllowed, string const& password,
                    BookContents& contents) {
        vector<unsigned char> bytes;
        FileReadResult read = readWholeFile(path, bytes);
        return parse(path, read, bytes, oldAllowed, password, contents);
    }

    LoadResult parse(string const& path, FileReadResult read, vector<unsigned char> const& bytes,
                     bool oldAllowed, string const& password, BookContents& contents) {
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

    // False, with why where the program can tell, when nothing was
    // written. A book is written only when it will read again whole: an
    // entry read from a file may have grown past the record limit as it was
    // sealed (the list then says so).
    bool write(string const& path, string const& password, string& why) {
        why = string();
        unsigned char nonce[BOOK_NONCE_LENGTH] = {0};
        if (!password.empty() && !systemRandom(nonce, sizeof nonce)) {
            logStream << "ERROR: no random bytes for the address book's nonce" << endl;
            return false;
        }
        if (password.empty())
            sealWaitingPasswords();
        vector<unsigned char> bytes;
        if (!wholeBookBytes(entriesInOrder(), password, nonce, bytes)) {
            why = book::TOO_BIG_TEXT;
            logStream << "ERROR: " << path << ": " << why << endl;
            return false;
        }
        if (!writeFileSafely(path, bytes)) {
            why = writeFailure(path);
            return false;
        }
        if (sameFileName(path, m_path))
            rememberFile(FILE_READ, bytes);
        return true;
    }

    // Why a write failed, as far as the program can tell: a folder gone, or
    // one that takes no new file, is named.
    static string writeFailure(string const& path) {
        string folder = folderOf(path);
        if (!folderExists(folder))
            return folder + book::FOLDER_MISSING;
        if (!folderTakesNewFile(path))
            return (folder.empty() ? string(".") : folder) + book::FOLDER_TAKES_NO_FILES;
        return string();
    }

    // The text of a failure: what failed, and why where it is known.
    static string failure(string const& what, string const& why) {
        return why.empty() ? what : what + ": " + why;
    }

    void stopSaveTimer() {
        if (m_saveTimer != NO_TIMER)
            removeTimerByID(m_saveTimer);
        m_saveTimer = NO_TIMER;
        m_retrying = false;
    }

    // Bursts of changes give one save; a change after a failed save tries
    // again soon instead of at the retry.
    void scheduleSave() {
        m_savePending = true;
        if (m_saveTimer != NO_TIMER && !m_retrying)
            return;
        stopSaveTimer();
        m_retrying = false;
        m_saveTimer = addTimer(book::SAVE_DELAY_MS, m_saveListener, nullptr, false);
    }

    // A write that failed is tried again by itself, less often each time,
    // as its cause (a folder gone, a drive away) may pass. A retry already
    // armed stays as it is.
    void retryLater() {
        if (m_retrying)
            return;
        stopSaveTimer();
        m_retrying = true;
        m_saveTimer = addTimer(m_retryDelay, m_saveListener, nullptr, false);
        if (m_retryDelay < book::SAVE_RETRY_MAX_MS)
            m_retryDelay *= 2;
    }

    void onSaveTimer(IBase*) {
        m_saveTimer = NO_TIMER;
        m_retrying = false;
        save(true);
    }

    // Whether the table's changes are on disk: false when a write was due
    // and failed or was refused. The changes stay pending either way.
    bool save(bool check) {
        finishImport();
        if (!m_savePending || m_locked)
            return true;
        if (!m_retrying)
            stopSaveTimer();
        if (m_guarded) {
            logStream << "WARNING: " << m_path << " is not saved over - the changes are kept"
                      << endl;
            return false;
        }
        // The file this copy last read or wrote is written over whatever
        // password it has: a new master password that could not be written
        // yet is a change like any other. Only a file another program wrote
        // since may have been given another password there.
        vector<unsigned char> onDisk;
        FileReadResult read = readWholeFile(m_path, onDisk);
        if (changedSinceRead(read, onDisk)) {
            if (check && !bookAcceptsPassword(onDisk.data(), onDisk.size(), m_password))
                m_mismatch = true;
            else
                guard(m_path + book::CHANGED);
            notifyChanged();
            return false;
        }
        string why;
        if (!write(m_path, m_password, why)) {
            m_errorText = failure(book::SAVE_FAILED, why);
            notifyChanged();
            retryLater();
            return false;
        }
        stopSaveTimer();
        m_savePending = false;
        m_retryDelay = book::SAVE_RETRY_MS;
        if (!m_errorText.empty()) {
            m_errorText = string();
            notifyChanged();
        }
        return true;
    }

    // A guarded book takes no new password: nothing would be written, and
    // the window would show the book encrypted when it is not.
    kx::message setPassword(string const& password) {
        if (m_locked) {
            if (!loadConfig(m_path, password))
                return errorMessage(kx::ERROR_FAILED, string());
            return kx::message();
        }
        if (m_guarded)
            return errorMessage(kx::ERROR_FAILED, m_guardText);
        finishImport();
        string was = m_password;
        WipeOnExit<string> wipeWas(was);
        m_password = password;
        m_savePending = true;
        // The password of a file another program re-encrypted opens it here
        // again; the file itself is then guarded, not written over.
        bool unlocking = m_mismatch;
        if (m_mismatch && !checkPassword(m_path, password)) {
            m_password = was;
            return errorMessage(kx::ERROR_FAILED, string());
        }
        m_mismatch = false;
        // A write that fails leaves the new password pending, retried as
        // every change is; the list says why meanwhile.
        save(false);
        if (m_guarded && !unlocking) {
            m_password = was;
            return errorMessage(kx::ERROR_FAILED, m_guardText);
        }
        return kx::message();
    }

    // All or nothing: a file that does not read whole, or an entry that
    // would not fit, adds no entry. A long list comes in a part a turn of
    // the program's loop (see importTurn); a short one within the command,
    // which then answers with the problem.
    kx::message importList(string const& path) {
        if (m_locked)
            return report(book::LOCKED_TEXT);
        finishImport();
        // An address list holds its passwords in plain text.
        vector<unsigned char> bytes;
        WipeOnExit<vector<unsigned char>> wipeBytes(bytes);
        if (readWholeFile(path, bytes) != FILE_READ)
            return report("could not read " + path);
        m_importPath = path;
        m_import = BookContents();
        m_importChecked = 0;
        m_importNext = 0;
        m_importReading = m_listReader.start(bytes);
        if (!m_importReading) {
            // A book file: read whole at once.
            LoadResult result = parse(path, FILE_READ, bytes, true, string(), m_import);
            if (result.status == BOOK_NEEDS_PASSWORD)
                return report(path + " needs a password");
            if (result.status == BOOK_FOREIGN)
                return report(path + book::NOT_A_LIST);
        }
        m_importRunning = true;
        string problem;
        if (!importTurn(false, problem))
            return report(problem);
        return kx::message();
    }

    // One turn of an import: the list is read, its entries measured, then
    // added, each a slice a turn (all of it when whole is set); the book is
    // saved and its subscribers told once the last entry is in. False, with
    // the problem, when the import ends without adding anything.
    bool importTurn(bool whole, string& problem) {
        unsigned int slice = whole ? 0xFFFFFFFFu : book::IMPORT_SLICE;
        vector<kx::message>& entries = m_import.entries;
        if (m_importReading) {
            m_importReading = m_listReader.readSome(slice, m_import);
            if (m_importReading)
                return nextImportTurn();
        }
        if (m_import.damaged()) {
            problem = m_importPath + book::DAMAGED;
            endImport();
            return false;
        }
        if (m_importChecked < entries.size()) {
            unsigned int end = whole ? entries.size() : m_importChecked + slice;
            for (; m_importChecked < entries.size() && m_importChecked < end; ++m_importChecked)
                if (!wouldFit(entries[m_importChecked])) {
                    problem = m_importPath + ": " + book::TOO_BIG_TEXT;
                    endImport();
                    return false;
                }
            if (m_importChecked < entries.size())
                return nextImportTurn();
        }
        unsigned int end =
            whole || entries.size() - m_importNext < slice ? entries.size() : m_importNext + slice;
        for (; m_importNext < end; ++m_importNext)
            takeEntry(entries[m_importNext]);
        if (m_importNext < entries.size())
            return nextImportTurn();
        endImport();
        scheduleSave();
        notifyChanged();
        return true;
    }

    bool nextImportTurn() {
        m_importTimer = addTimer(book::IMPORT_SLICE_DELAY_MS, m_importListener, nullptr, false);
        return true;
    }

    void endImport() {
        if (m_importTimer != NO_TIMER)
            removeTimerByID(m_importTimer);
        m_importTimer = NO_TIMER;
        m_importRunning = false;
        m_importReading = false;
        m_import = BookContents();
        m_listReader.discard();
    }

    void onImportTimer(IBase*) {
        m_importTimer = NO_TIMER;
        string problem;
        if (!importTurn(false, problem))
            report(problem);
    }

    // Every other change, save and open first takes the rest of an import.
    void finishImport() {
        if (!m_importRunning)
            return;
        if (m_importTimer != NO_TIMER)
            removeTimerByID(m_importTimer);
        m_importTimer = NO_TIMER;
        string problem;
        if (!importTurn(true, problem))
            report(problem);
    }

    // A locked book has nothing to write; its own file is a book, not a
    // list to write over.
    kx::message exportList(string const& path, bool withPasswords) {
        if (m_locked)
            return report(book::LOCKED_TEXT);
        if (sameFileName(path, m_path))
            return report(path + book::IS_THE_BOOK);
        finishImport();
        vector<unsigned char> list = addressListBytes(entriesInOrder(), withPasswords);
        WipeOnExit<vector<unsigned char>> wipeList(list);
        if (!writeFileSafely(path, list))
            return report(failure("could not write " + path, writeFailure(path)));
        return kx::message();
    }

    // An explicit save may go anywhere, the guarded file too: the user
    // chose it.
    kx::message saveAs(string const& path, string const& password) {
        if (m_locked)
            return report(book::LOCKED_TEXT);
        finishImport();
        string why;
        if (!write(path, password, why))
            return report(failure("could not save " + path, why));
        // The changes are in the file the user chose.
        stopSaveTimer();
        m_savePending = false;
        if (sameFileName(path, m_path) && (m_guarded || !m_errorText.empty())) {
            m_guarded = false;
            m_errorText = string();
            notifyChanged();
        }
        return kx::message();
    }

public:
    // A master password guards the book in use, or one is awaited: also
    // where another copy gave its file one this copy does not have.
    bool hasMasterPassword() const { return m_locked || m_mismatch || !m_password.empty(); }

    // The list's own reason says so while an entry is too big for any file
    // (found at the open or by a save); it goes once the list is written.
    bool fitsAFile() const { return m_errorText.find(book::TOO_BIG_TEXT) == string::npos; }

    // Writes a change still waiting now; false with the book's file and why
    // when changes remain unsaved.
    bool saveNow(string& path, string& reason) {
        if (save(true))
            return true;
        path = m_path;
        reason = unsavedReason();
        return false;
    }

private:
    string unsavedReason() const {
        if (m_guarded)
            return m_guardText;
        if (m_mismatch)
            return mismatchReason();
        return m_errorText.empty() ? string(book::SAVE_FAILED) : m_errorText;
    }

    string mismatchReason() const {
        return m_path + (m_password.empty() ? book::PASSWORD_GIVEN : book::PASSWORD_CHANGED);
    }

    bool m_savePending;
    unsigned int m_saveTimer;
    // The armed timer retries a failed write; the delay of the next retry.
    bool m_retrying;
    unsigned int m_retryDelay;
    // An import under way: its file, its list still being read, the
    // entries read, how many are measured and added, the timer of its next
    // turn (NO_TIMER when none is armed).
    bool m_importRunning;
    bool m_importReading;
    string m_importPath;
    AddressListReader m_listReader;
    BookContents m_import;
    unsigned int m_importChecked;
    unsigned int m_importNext;
    unsigned int m_importTimer;
    Reference<GroupListHandler> m_groups;
    Reference<SessionListHandler> m_sessions;
    string m_path;
    bool m_locked;
    bool m_mismatch;
    // The file in use did not read whole, or another program wrote it since:
    // the automatic save leaves it be, and a new password is refused.
    bool m_guarded;
    string m_guardText;
    // The file this copy last read or wrote: there, with these bytes.
    bool m_fileThere;
    vector<unsigned char> m_fileDigest;
    string m_password;
    string m_filterTag;
    string m_errorText;
    // What the list in use should know that is no error: saved passwords
    // that did not open here.
    string m_noticeText;
    Reference<IConvertor> m_macValidator;
    Reference<EventListener> m_saveListener;
    Reference<EventListener> m_importListener;
    // Entries that hold a count on their group; the index by address and
    // login. A node an entry each, from the shared pool of small blocks.
    map<unsigned int, bool, keyLess<unsigned int>, PooledNodes> m_holdsGroup;
    EntryIndex m_byKey;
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

bool addressBookHasMasterPassword() {
    return g_book && g_book->hasMasterPassword();
}

bool addressBookFitsAFile() {
    return !g_book || g_book->fitsAFile();
}

bool addressBookSaved(string& path, string& reason) {
    return !g_book || g_book->saveNow(path, reason);
}
