// The address book and its lists: entries added, replaced and removed with
// their groups, the list filter, plain and encrypted files read back, wrong
// and changed master passwords, saves gathered into one write, failed saves
// that keep the old file, damaged and foreign files and files another
// program wrote since they were read, entries measured as they are stored,
// sealed passwords kept through edits, address lists exported and imported
// (never over the book itself), books written at the record limit read
// back whole, a new master password kept pending while it cannot be
// written, the leftovers of killed saves removed, another list leaving
// nothing of the one before, a book no file can take, a password that only
// unlocks, the sessions folder,
// and the device kept away from the three fixed ids.
#include "link_test_util.h"

#include "base/files.h"
#include "base/keys.h"
#include "link/address_book.h"
#include "link/group_list.h"
#include "link/password_seal.h"
#include "link/user_protect.h"
#include "common/stand_in_protection.h"
#include "common/test_folders.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace linktest;

namespace {

typedef std::vector<unsigned char> Bytes;

bool contains(Bytes const& haystack, std::string const& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
           haystack.end();
}

std::string firstStatus(kx::message const& page) {
    vector<string> texts = page.getStringArray(book::STATUS_TEXTS);
    return texts.empty() ? std::string() : std::string(texts[0].c_str());
}

unsigned int firstWord(Bytes const& b) {
    return b.size() < 4 ? 0 : b[0] | (b[1] << 8) | (b[2] << 16) | (unsigned(b[3]) << 24);
}

kx::message entry(char const* address, char const* login, char const* group = nullptr) {
    kx::message e;
    e.setString(book::ADDRESS, address);
    e.setString(book::LOGIN, login);
    e.setString(book::PASSWORD, "secret-of-" + string(address));
    e.setBool(book::SECURE, true);
    e.setBool(book::KEEP_PASSWORD, true);
    if (group)
        e.setString(book::GROUP, group);
    return e;
}

class AddressBookTest : public ::testing::Test {
protected:
    void SetUp() override {
        releaseLooper();
        releaseLocalHandlers();
        createLocalHandlers();
        client = createHandler(nullptr, NO_HANDLER_ID);
        vector<unsigned char> probe;
        if (!platformProtect("probe", probe))
            standin::useStandInProtection();
        remove(path.c_str());
    }
    void TearDown() override {
        failSafeWrites(false);
        client = nullptr;
        releaseLocalHandlers();
        releaseLooper();
        setUserProtection(nullptr, nullptr);
        remove(path.c_str());
    }
    kx::message call(unsigned int command, unsigned int id, kx::message m = kx::message()) {
        unsigned int const to[3] = {0, id, PATH_END};
        Reference<Recorder> reply(new Recorder);
        client->request(command, to, m, reply, 0);
        clock.advance(0);
        EXPECT_EQ(1u, reply->events.size());
        return reply->events.empty() ? kx::message() : messageOf(reply->events[0]);
    }
    kx::message book(unsigned int command, kx::message m = kx::message()) {
        return call(command, ADDRESS_BOOK_ID, m);
    }
    kx::message withPath(std::string const& p, char const* password = nullptr) {
        kx::message m;
        m.setString(book::ADDRESS, p.c_str());
        if (password)
            m.setString(book::PASSWORD, password);
        return m;
    }
    unsigned int add(kx::message e) { return book(kx::CMD_ADDOBJ, e).getU32(kx::STD_ID); }
    // The visible entries (or list objects) of a handler, all pages.
    std::vector<kx::message> load(unsigned int id, kx::message* firstPage = nullptr) {
        std::vector<kx::message> all;
        kx::message request;
        for (int page = 0; page < 100; ++page) {
            kx::message reply = call(kx::CMD_GETALL, id, request);
            if (firstPage && page == 0)
                *firstPage = reply;
            for (auto const& record : reply.getMessageArray(kx::STD_OBJS))
                all.push_back(kx::message(record));
            if (!reply.hasU32(kx::STD_GETALLID))
                break;
            request.setU32(kx::STD_GETALLID, reply.getU32(kx::STD_GETALLID));
        }
        return all;
    }
    std::vector<std::string> names(unsigned int id) {
        std::vector<std::string> out;
        for (kx::message const& m : load(id))
            out.push_back(m.getString(LIST_NAME).c_str());
        return out;
    }
    // Opens the test's book, leaving a change of the list in use that
    // cannot be written (the tests of that ask without the flag).
    bool opens(char const* password) {
        kx::message open = withPath(path, password);
        open.setBool(book::DISCARD_UNSAVED, true);
        return !book(book::CMD_OPEN, open).getBool(book::LOCKED, true);
    }
    void settle() { clock.advance(book::SAVE_DELAY_MS); }

    ManualClock clock;
    Reference<Handler> client;
    std::string path = tempPath("tolvex_book.cdb");
};

TEST_F(AddressBookTest, EntriesAreKeyedByAddressAndLogin) {
    Reference<Recorder> notices(new Recorder);
    kx::message sub;
    unsigned int const to[3] = {0, ADDRESS_BOOK_ID, PATH_END};
    client->subscribe(notices, to, sub);
    clock.advance(0);
    unsigned int first = add(entry("10.0.0.1", "admin"));
    EXPECT_EQ(2u, notices->events.size()) << "told twice: on storing, and after the reply";
    kx::message changed = entry("10.0.0.1", "admin");
    changed.setString(book::NOTE, "rack 4");
    EXPECT_EQ(first, add(changed)) << "the same address and login replace";
    unsigned int other = add(entry("10.0.0.1", "guest"));
    EXPECT_NE(first, other);
    std::vector<kx::message> all = load(ADDRESS_BOOK_ID);
    ASSERT_EQ(2u, all.size());
    EXPECT_EQ("rack 4", std::string(all[0].getString(book::NOTE).c_str()));
    EXPECT_FALSE(all[0].hasValue(book::SESSION)) << "a replacing entry keeps no session";
    EXPECT_EQ("<own>", std::string(all[1].getString(book::SESSION).c_str()));
    EXPECT_FALSE(all[0].hasArray(kx::SYS_TO)) << "the request's routing is not stored";
    kx::message gone;
    gone.setU32(kx::STD_ID, 99);
    unsigned int code = 0;
    EXPECT_TRUE(isError(book(kx::CMD_REMOVEOBJ, gone), &code, nullptr));
    EXPECT_EQ(kx::ERROR_UNKNOWNID, code);
    gone.setU32(kx::STD_ID, other);
    EXPECT_FALSE(isError(book(kx::CMD_REMOVEOBJ, gone), nullptr, nullptr));
    EXPECT_EQ(1u, load(ADDRESS_BOOK_ID).size());
}

TEST_F(AddressBookTest, GroupsCountTheirEntriesAndGoWithTheLast) {
    GroupListHandler* groups = getGroupList();
    unsigned int a = add(entry("10.0.0.1", "x", "Lab"));
    add(entry("10.0.0.2", "x", "Lab"));
    add(entry("10.0.0.3", "x", "Lab"));
    EXPECT_EQ(std::vector<std::string>{"Lab"}, names(GROUP_LIST_ID));
    EXPECT_EQ(3u, groups->countOf("Lab"));
    add(entry("10.0.0.1", "x", "Office"));
    EXPECT_EQ(2u, groups->countOf("Lab"));
    EXPECT_EQ(1u, groups->countOf("Office"));
    kx::message stored = load(ADDRESS_BOOK_ID)[0];
    EXPECT_EQ(groups->find("Office"), stored.getU32(book::GROUP_ID));
    unsigned int lone = add(entry("10.0.0.9", "x"));
    EXPECT_EQ(NO_GROUP, load(ADDRESS_BOOK_ID).back().getU32(book::GROUP_ID));
    EXPECT_EQ(2u, names(GROUP_LIST_ID).size()) << "no group object for an entry without one";
    // Removing the Office entry gives its count back: the group goes.
    kx::message remove;
    remove.setU32(kx::STD_ID, a);
    book(kx::CMD_REMOVEOBJ, remove);
    EXPECT_EQ(std::vector<std::string>{"Lab"}, names(GROUP_LIST_ID));
    remove.setU32(kx::STD_ID, lone);
    book(kx::CMD_REMOVEOBJ, remove);
    EXPECT_EQ(2u, groups->countOf("Lab")) << "an entry without a group gives nothing back";
    // Every other command of the lists is refused.
    unsigned int code = 0;
    EXPECT_TRUE(isError(call(kx::CMD_ADDOBJ, GROUP_LIST_ID, entry("a", "b")), &code, nullptr));
    EXPECT_EQ(kx::ERROR_NOTIMP, code);
}

TEST_F(AddressBookTest, FilterShowsMacEntriesOfTheTag) {
    struct Case {
        char const* address;
        char const* tag;
        bool shown;
    };
    Case const cases[] = {{"10.0.0.1", nullptr, false},
                          {"00:0C:42:00:00:01", nullptr, true},
                          {"00:0C:42:00:00:02", "T", true},
                          {"00:0C:42:00:00:03", "U", false},
                          {"00:00:00:00:00:00", nullptr, false}};
    for (Case const& c : cases) {
        kx::message e = entry(c.address, "admin");
        if (c.tag)
            e.setString(book::FILTER_TAG, c.tag);
        add(e);
    }
    EXPECT_EQ(5u, load(ADDRESS_BOOK_ID).size()) << "no filter, nothing hidden";
    kx::message filter;
    filter.setString(book::FILTER_TAG, "T");
    book(book::CMD_FILTER, filter);
    std::vector<std::string> shown;
    for (kx::message const& e : load(ADDRESS_BOOK_ID))
        shown.push_back(e.getString(book::ADDRESS).c_str());
    std::vector<std::string> expected;
    for (Case const& c : cases)
        if (c.shown)
            expected.push_back(c.address);
    EXPECT_EQ(expected, shown);
}

TEST_F(AddressBookTest, PlainAndEncryptedFilesReadBack) {
    ASSERT_TRUE(opens(""));
    add(entry("10.0.0.1", "admin", "Lab"));
    add(entry("router.example", "ops"));
    settle();
    Bytes plain = readFile(path);
    EXPECT_EQ(BOOK_ENTRIES_MAGIC, firstWord(plain));
    EXPECT_TRUE(contains(plain, "router.example"));
    EXPECT_FALSE(contains(plain, "secret-of-")) << "no password in the clear";
    std::vector<kx::message> before = load(ADDRESS_BOOK_ID);

    // Reopened: the same entries, passwords opened again.
    ASSERT_TRUE(opens("anything")) << "a plain file opens with any password";
    std::vector<kx::message> again = load(ADDRESS_BOOK_ID);
    ASSERT_EQ(2u, again.size());
    EXPECT_EQ("secret-of-router.example", std::string(again[1].getString(book::PASSWORD).c_str()));
    EXPECT_EQ(before[0].getString(book::GROUP), again[0].getString(book::GROUP));

    // The next save encrypts under the password given at open.
    add(entry("10.0.0.3", "admin"));
    settle();
    Bytes encrypted = readFile(path);
    EXPECT_EQ(BOOK_ENCRYPTED_MAGIC, firstWord(encrypted));
    EXPECT_FALSE(contains(encrypted, "router.example"));
    EXPECT_FALSE(opens("")) << "no password: locked";
    EXPECT_TRUE(load(ADDRESS_BOOK_ID).empty());
    EXPECT_FALSE(opens("wrong")) << "wrong password: locked";
    ASSERT_TRUE(opens("anything"));
    ASSERT_EQ(3u, load(ADDRESS_BOOK_ID).size());
    EXPECT_EQ("secret-of-10.0.0.3",
              std::string(load(ADDRESS_BOOK_ID)[2].getString(book::PASSWORD).c_str()));
    // A locked book never saves; setting the right password opens it.
    EXPECT_FALSE(opens("wrong"));
    add(entry("10.9.9.9", "admin"));
    settle();
    EXPECT_EQ(encrypted, readFile(path));
    kx::message wrong;
    wrong.setString(book::PASSWORD, "still wrong");
    EXPECT_TRUE(isError(book(book::CMD_SET_PASSWORD, wrong), nullptr, nullptr));
    kx::message right;
    right.setString(book::PASSWORD, "anything");
    EXPECT_FALSE(isError(book(book::CMD_SET_PASSWORD, right), nullptr, nullptr));
    EXPECT_EQ(3u, load(ADDRESS_BOOK_ID).size());
}

TEST_F(AddressBookTest, WithoutProtectionPasswordsAreLeftOutNotWrittenPlain) {
    setUserProtection([](string const&, vector<unsigned char>&) { return false; },
                      [](vector<unsigned char> const&, string&) { return false; });
    ASSERT_TRUE(opens(""));
    LogCapture log;
    add(entry("10.0.0.1", "admin"));
    settle();
    EXPECT_FALSE(contains(readFile(path), "secret-of-"));
    EXPECT_TRUE(log.contains("is not saved: it cannot be protected")) << log.text();
    // A plain password of an older file still reads.
    kx::message old = entry("10.0.0.2", "admin");
    vector<unsigned char> flat;
    old.flatten(flat);
    Bytes file = {0x0d, 0xf0, 0x1d, 0xc0, static_cast<unsigned char>(flat.size()), 0, 0, 0};
    file.insert(file.end(), flat.begin(), flat.end());
    writeFile(path, file);
    ASSERT_TRUE(opens(""));
    EXPECT_EQ("secret-of-10.0.0.2",
              std::string(load(ADDRESS_BOOK_ID)[0].getString(book::PASSWORD).c_str()));
}

TEST_F(AddressBookTest, TenQuickAddsMakeOneWrite) {
    ASSERT_TRUE(opens(""));
    unsigned int before = safeWriteCount();
    for (int i = 0; i < 10; ++i) {
        add(entry(("10.0.1." + std::to_string(i)).c_str(), "admin"));
        clock.advance(9);
    }
    EXPECT_EQ(before, safeWriteCount());
    settle();
    EXPECT_EQ(before + 1, safeWriteCount());
    ASSERT_TRUE(opens(""));
    EXPECT_EQ(10u, load(ADDRESS_BOOK_ID).size());
}

TEST_F(AddressBookTest, FailedSavesAndChangedFilesKeepWhatIsOnDisk) {
    // A folder that does not exist: the save fails and says so.
    std::string nowhere = tempPath("no-such-folder/book.cdb");
    book(book::CMD_OPEN, withPath(nowhere));
    add(entry("10.0.0.1", "admin"));
    settle();
    kx::message page;
    load(ADDRESS_BOOK_ID, &page);
    EXPECT_EQ(book::SAVE_FAILED + (": " + tempPath("no-such-folder")) + book::FOLDER_MISSING,
              firstStatus(page));

    // The file was re-encrypted elsewhere under another password: the save
    // is refused until the password matches again.
    ASSERT_TRUE(opens(""));
    add(entry("10.0.0.1", "admin"));
    settle();
    kx::message other;
    other.setString(book::PASSWORD, "elsewhere");
    book(book::CMD_SET_PASSWORD, other);
    Bytes theirs = readFile(path);
    ASSERT_EQ(BOOK_ENCRYPTED_MAGIC, firstWord(theirs));
    ASSERT_TRUE(opens("elsewhere"));
    kx::message mine;
    mine.setString(book::PASSWORD, "mine");
    book(book::CMD_SET_PASSWORD, mine); // rewrites under "mine"
    writeFile(path, theirs);            // someone puts the other file back
    add(entry("10.0.0.2", "admin"));
    settle();
    EXPECT_EQ(theirs, readFile(path)) << "not saved over";
    load(ADDRESS_BOOK_ID, &page);
    EXPECT_TRUE(page.getBool(book::LOCKED));
    EXPECT_TRUE(isError(book(book::CMD_SET_PASSWORD, mine), nullptr, nullptr));
    EXPECT_FALSE(isError(book(book::CMD_SET_PASSWORD, other), nullptr, nullptr));
    load(ADDRESS_BOOK_ID, &page);
    EXPECT_FALSE(page.hasValue(book::LOCKED));
    EXPECT_EQ(2u, load(ADDRESS_BOOK_ID).size());
    // Open again, the file is still the other program's: not written over.
    EXPECT_EQ(path + book::CHANGED, firstStatus(page));
    EXPECT_EQ(theirs, readFile(path));
}

// A save that failed stays pending: the book keeps saying so, another list
// is not opened over it, and it is written as soon as its cause has passed,
// whichever of the retry, the next change, the save asked before quitting
// or the open of another list comes first.
TEST_F(AddressBookTest, AFailedSaveIsWrittenOnceItsCausePassed) {
    std::string folder = tempPath("tolvex_book_folder");
    std::string inside = folder + "/book.cdb";
    std::string other = tempPath("tolvex_other_list.cdb");
    enum Trigger { Retry, NextChange, AskedAtQuit, OtherListOpened };
    struct Case {
        char const* what;
        Trigger trigger;
        unsigned int entries;
    };
    Case const cases[] = {{"retry", Retry, 2},
                          {"next change", NextChange, 3},
                          {"asked at quit", AskedAtQuit, 2},
                          {"other list opened", OtherListOpened, 2}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        makeFolder(folder.c_str());
        remove(other.c_str());
        ASSERT_FALSE(book(book::CMD_OPEN, withPath(inside)).getBool(book::LOCKED, true));
        add(entry("10.0.0.1", "admin"));
        settle();
        remove(inside.c_str());
        removeFolder(folder.c_str());
        add(entry("10.0.0.2", "admin"));
        settle();
        kx::message page;
        load(ADDRESS_BOOK_ID, &page);
        std::string gone = book::SAVE_FAILED + (": " + folder) + book::FOLDER_MISSING;
        EXPECT_EQ(gone, firstStatus(page));
        string unsavedPath, reason;
        EXPECT_FALSE(addressBookSaved(unsavedPath, reason));
        EXPECT_EQ(inside, std::string(unsavedPath.c_str()));
        EXPECT_EQ(gone, std::string(reason.c_str()));
        string refusal;
        EXPECT_TRUE(isError(book(book::CMD_OPEN, withPath(other)), nullptr, &refusal));
        EXPECT_EQ(reason, refusal);
        EXPECT_EQ(2u, load(ADDRESS_BOOK_ID).size()) << "the list in use stays";

        makeFolder(folder.c_str()); // back, and empty
        switch (c.trigger) {
        case Retry:
            clock.advance(book::SAVE_RETRY_MS);
            break;
        case NextChange:
            add(entry("10.0.0.3", "admin"));
            settle();
            break;
        case AskedAtQuit:
            EXPECT_TRUE(addressBookSaved(unsavedPath, reason));
            break;
        case OtherListOpened:
            EXPECT_FALSE(isError(book(book::CMD_OPEN, withPath(other)), nullptr, nullptr));
            break;
        }
        if (c.trigger != OtherListOpened) {
            load(ADDRESS_BOOK_ID, &page);
            EXPECT_EQ("", firstStatus(page));
        }
        EXPECT_TRUE(addressBookSaved(unsavedPath, reason));
        ASSERT_FALSE(book(book::CMD_OPEN, withPath(inside)).getBool(book::LOCKED, true));
        EXPECT_EQ(c.entries, load(ADDRESS_BOOK_ID).size());
        remove(inside.c_str());
        removeFolder(folder.c_str());
    }
    remove(other.c_str());
}

// A new master password is a change like any other: where it cannot be
// written yet it stays pending, the list goes on under it (never locked
// for it), and a retry writes it once the folder takes files again.
TEST_F(AddressBookTest, ANewMasterPasswordThatCannotBeWrittenYetStaysPending) {
    for (char const* before : {"", "old"}) {
        SCOPED_TRACE(before);
        remove(path.c_str());
        ASSERT_TRUE(opens(before));
        add(entry("10.0.0.1", "admin"));
        settle();
        failSafeWrites(true);
        kx::message set;
        set.setString(book::PASSWORD, "new");
        EXPECT_FALSE(isError(book(book::CMD_SET_PASSWORD, set), nullptr, nullptr));
        clock.advance(book::SAVE_RETRY_MS); // a retry that fails as well
        kx::message page;
        EXPECT_EQ(1u, load(ADDRESS_BOOK_ID, &page).size());
        EXPECT_FALSE(page.hasValue(book::LOCKED));
        // The folder is there but takes no new file: it is named.
        std::string refused = book::SAVE_FAILED +
                              (": " + std::string(folderOf(path.c_str()).c_str())) +
                              book::FOLDER_TAKES_NO_FILES;
        EXPECT_EQ(refused, firstStatus(page));
        string unsavedPath, reason;
        EXPECT_FALSE(addressBookSaved(unsavedPath, reason));
        EXPECT_EQ(refused, std::string(reason.c_str()));

        failSafeWrites(false);
        clock.advance(book::SAVE_RETRY_MAX_MS);
        load(ADDRESS_BOOK_ID, &page);
        EXPECT_FALSE(page.hasValue(book::LOCKED));
        EXPECT_EQ("", firstStatus(page));
        EXPECT_TRUE(addressBookSaved(unsavedPath, reason));
        EXPECT_FALSE(opens(before)) << "the old password no longer opens it";
        EXPECT_TRUE(opens("new"));
        EXPECT_EQ(1u, load(ADDRESS_BOOK_ID).size());
    }
}

// Another program gave the file a master password: a copy that had one is
// told it no longer opens with it, a copy that never had one that the file
// now has one.
TEST_F(AddressBookTest, AFileEncryptedElsewhereIsNamedForTheCopyThatFindsIt) {
    for (char const* mine : {"", "mine"}) {
        SCOPED_TRACE(mine);
        remove(path.c_str());
        ASSERT_TRUE(opens(mine));
        add(entry("10.0.0.1", "admin"));
        settle();
        EXPECT_EQ(*mine != 0, addressBookHasMasterPassword());
        unsigned char nonce[BOOK_NONCE_LENGTH] = {1};
        writeFile(path, bytes(bookBytes(vector<kx::message>(), "theirs", nonce)));
        add(entry("10.0.0.2", "admin"));
        settle();
        // No password of the connect window is kept beside it now.
        EXPECT_TRUE(addressBookHasMasterPassword());
        string unsavedPath, reason;
        EXPECT_FALSE(addressBookSaved(unsavedPath, reason));
        std::string why = path + (*mine ? book::PASSWORD_CHANGED : book::PASSWORD_GIVEN);
        EXPECT_EQ(why, std::string(reason.c_str()));
        // The list's pages say so beside the lock, for the prompt it gives.
        kx::message page;
        load(ADDRESS_BOOK_ID, &page);
        EXPECT_TRUE(page.getBool(book::LOCKED));
        EXPECT_EQ(why, firstStatus(page));
    }
}

// The prompt's password only unlocks: a book that waits for none refuses
// it and keeps its own, and its file stays as it was; a locked book, and
// one whose file another copy gave a password, take the password that opens
// them.
TEST_F(AddressBookTest, AnUnlockingPasswordSetsNoNewOne) {
    auto unlock = [&](char const* password) {
        kx::message set;
        set.setString(book::PASSWORD, password);
        set.setBool(book::UNLOCK_ONLY, true);
        return book(book::CMD_SET_PASSWORD, set);
    };
    ASSERT_TRUE(opens(""));
    add(entry("10.0.0.1", "admin"));
    settle();
    Bytes plain = readFile(path);
    string why;
    EXPECT_TRUE(isError(unlock("zzz"), nullptr, &why));
    EXPECT_EQ(book::NOT_LOCKED_TEXT, std::string(why.c_str()));
    settle();
    EXPECT_EQ(plain, readFile(path));
    EXPECT_FALSE(addressBookHasMasterPassword());
    kx::message page;
    load(ADDRESS_BOOK_ID, &page);
    EXPECT_EQ("", firstStatus(page)) << "a refusal is no error of the list";

    // Locked at its open: the password that opens it unlocks it.
    unsigned char nonce[BOOK_NONCE_LENGTH] = {1};
    writeFile(path,
              bytes(bookBytes(vector<kx::message>(1, entry("10.0.0.1", "admin")), "ours", nonce)));
    EXPECT_FALSE(opens(""));
    EXPECT_TRUE(isError(unlock("wrong"), nullptr, nullptr));
    EXPECT_FALSE(isError(unlock("ours"), nullptr, nullptr));
    EXPECT_EQ(1u, load(ADDRESS_BOOK_ID).size());

    // Given another password elsewhere: that one unlocks it.
    writeFile(path, bytes(bookBytes(vector<kx::message>(), "theirs", nonce)));
    add(entry("10.0.0.2", "admin"));
    settle();
    load(ADDRESS_BOOK_ID, &page);
    ASSERT_TRUE(page.getBool(book::LOCKED));
    EXPECT_TRUE(isError(unlock("ours"), nullptr, nullptr));
    EXPECT_FALSE(isError(unlock("theirs"), nullptr, nullptr));
    load(ADDRESS_BOOK_ID, &page);
    EXPECT_FALSE(page.hasValue(book::LOCKED));
}

// A save killed on its way leaves its temporary file beside the book: the
// next open removes it, though it carries this process's id (as every copy
// under Wine does), and leaves the one another copy holds while it writes.
// The book's folder is any the user chose: files of other writers and of
// older patterns, which may be the user's own, stay.
TEST_F(AddressBookTest, OpeningABookRemovesWhatKilledSavesLeft) {
    std::string folder = tempPath("tolvex_leftovers");
    makeFolder(folder.c_str());
    std::string id = std::to_string(currentProcessId());
    std::string killed = folder + "/tlvx-" + id + "-0000beef.tmp";
    std::string running = folder + "/tlvx-" + id + "-0000cafe.tmp";
    std::vector<std::string> others = {
        "zef1A2B.tmp", "tlvx-" + id + "-1.tmp",       "tlab.tmp",
        "zef1.tmp",    "zef-" + id + "-0000beef.tmp", "tl-" + id + "-0000beef.tmp"};
    writeFile(killed, Bytes(100, 1));
    writeFile(running, Bytes(100, 2));
    for (std::string const& name : others)
        writeFile(folder + "/" + name, Bytes(10, 3));
    FileHold writing = holdFile(running.c_str());
    ASSERT_FALSE(book(book::CMD_OPEN, withPath(folder + "/book.cdb")).getBool(book::LOCKED, true));
    EXPECT_TRUE(readFile(killed).empty());
    EXPECT_EQ(Bytes(100, 2), readFile(running));
    for (std::string const& name : others) {
        EXPECT_EQ(Bytes(10, 3), readFile(folder + "/" + name)) << name;
        remove((folder + "/" + name).c_str());
    }
    releaseFileHold(writing);
    remove(running.c_str());
    removeFolder(folder.c_str());
}

// Open handles of this process where the system lists them (Linux); -1
// elsewhere.
int openHandles() {
    vector<string> names;
    return listFolder("/proc/self/fd", names) ? static_cast<int>(names.size()) : -1;
}

// After every failed write (and each retry) the book asks whether its
// folder takes a new file: the probe it makes goes with its hold, so
// nothing is left beside the book and no handle stays open, however often
// it asks. Under Wine the process's descriptors also come and go with the
// system's own work, so a few are allowed: a probe that kept its handle
// would add one per ask.
TEST(FolderProbe, LeavesNoFileAndNoHandle) {
    int const asks = 32;
    int const othersSlack = 4;
    std::string folder = tempPath("tolvex_probed");
    makeFolder(folder.c_str());
    int handles = openHandles();
    for (int i = 0; i < asks; ++i)
        EXPECT_TRUE(folderTakesNewFile((folder + "/book.cdb").c_str()));
    vector<string> left;
    ASSERT_TRUE(listFolder(folder.c_str(), left));
    for (string const& name : left)
        ADD_FAILURE() << "left beside the book: " << name.c_str();
    EXPECT_LE(openHandles(), handles + othersSlack);
    for (string const& name : left)
        remove((folder + "/" + name.c_str()).c_str());
    removeFolder(folder.c_str());
}

// A change refused at save, as another running copy wrote the file, is kept
// and named until the user saves the list elsewhere or leaves it knowingly.
TEST_F(AddressBookTest, AChangeRefusedAtSaveStaysUnsavedUntilSavedElsewhere) {
    ASSERT_TRUE(opens(""));
    add(entry("10.0.0.1", "admin"));
    settle();
    Bytes theirs = readFile(path);
    theirs.push_back(0); // the other copy's file
    writeFile(path, theirs);
    add(entry("10.0.0.2", "admin"));
    settle();
    string unsavedPath, reason;
    EXPECT_FALSE(addressBookSaved(unsavedPath, reason));
    EXPECT_EQ(path + book::CHANGED, std::string(reason.c_str()));
    std::string other = tempPath("tolvex_other_list.cdb");
    EXPECT_TRUE(isError(book(book::CMD_OPEN, withPath(other)), nullptr, nullptr));

    std::string elsewhere = tempPath("tolvex_rescued.cdb");
    EXPECT_FALSE(isError(book(book::CMD_SAVE_AS, withPath(elsewhere)), nullptr, nullptr));
    EXPECT_TRUE(addressBookSaved(unsavedPath, reason));
    EXPECT_EQ(theirs, readFile(path)) << "not saved over";
    kx::message open = withPath(elsewhere);
    ASSERT_FALSE(book(book::CMD_OPEN, open).getBool(book::LOCKED, true));
    EXPECT_EQ(2u, load(ADDRESS_BOOK_ID).size());

    // Left knowingly: the open goes ahead.
    writeFile(elsewhere, theirs);
    add(entry("10.0.0.3", "admin"));
    settle();
    EXPECT_FALSE(addressBookSaved(unsavedPath, reason));
    kx::message leave = withPath(other);
    leave.setBool(book::DISCARD_UNSAVED, true);
    EXPECT_FALSE(isError(book(book::CMD_OPEN, leave), nullptr, nullptr));
    EXPECT_TRUE(addressBookSaved(unsavedPath, reason));
    remove(elsewhere.c_str());
    remove(other.c_str());
}

// A book file that is there but does not read is not a new, empty book:
// it says why and is never saved over, as a damaged one.
TEST_F(AddressBookTest, AFileThatDoesNotReadIsNeitherEmptyNorSavedOver) {
    // A folder in the book's place: it exists and reads as no file does,
    // on every platform and for every user.
    std::string held = tempPath("tolvex_book_held.cdb");
    makeFolder(held.c_str());
    ASSERT_FALSE(book(book::CMD_OPEN, withPath(held)).getBool(book::LOCKED, true));
    kx::message page;
    load(ADDRESS_BOOK_ID, &page);
    EXPECT_EQ(held + book::UNREADABLE, firstStatus(page));
    unsigned int before = safeWriteCount();
    add(entry("10.0.0.1", "admin"));
    settle();
    EXPECT_EQ(before, safeWriteCount()) << "no save is tried over it";
    load(ADDRESS_BOOK_ID, &page);
    EXPECT_EQ(held + book::UNREADABLE, firstStatus(page));
    removeFolder(held.c_str());
    // The change kept from it is left only knowingly; a missing file is the
    // one new, empty book.
    EXPECT_TRUE(isError(book(book::CMD_OPEN, withPath(path)), nullptr, nullptr));
    ASSERT_TRUE(opens(""));
    load(ADDRESS_BOOK_ID, &page);
    EXPECT_EQ("", firstStatus(page));
}

// The automatic save never writes over a file that is not the one this copy
// read (another running copy rewrote it, or it appeared where there was
// none): the list says so. A file that went away is written again.
TEST_F(AddressBookTest, AFileChangedSinceItWasReadIsNotSavedOver) {
    auto bookOf = [](unsigned int n) {
        vector<kx::message> entries;
        for (unsigned int i = 0; i < n; ++i)
            entries.push_back(entry(("10.3.0." + std::to_string(i)).c_str(), "admin"));
        unsigned char nonce[BOOK_NONCE_LENGTH] = {0};
        vector<unsigned char> v = bookBytes(entries, "", nonce);
        return Bytes(v.begin(), v.end());
    };
    Bytes const theirs = bookOf(30);
    struct Case {
        char const* what;
        bool thereAtOpen;
        bool removedAfter;
        bool savedOver;
    };
    Case const cases[] = {
        {"rewritten", true, false, false},
        {"appeared", false, false, false},
        {"gone", true, true, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        remove(path.c_str());
        if (c.thereAtOpen)
            writeFile(path, bookOf(1));
        ASSERT_TRUE(opens(""));
        if (c.removedAfter)
            remove(path.c_str());
        else
            writeFile(path, theirs);
        add(entry("10.9.9.9", "admin"));
        settle();
        kx::message page;
        load(ADDRESS_BOOK_ID, &page);
        if (c.savedOver) {
            EXPECT_EQ("", firstStatus(page));
            ASSERT_TRUE(opens(""));
            EXPECT_EQ(2u, load(ADDRESS_BOOK_ID).size());
            continue;
        }
        EXPECT_EQ(path + book::CHANGED, firstStatus(page));
        kx::message password;
        password.setString(book::PASSWORD, "pw");
        EXPECT_TRUE(isError(book(book::CMD_SET_PASSWORD, password), nullptr, nullptr));
        add(entry("10.9.9.8", "admin"));
        settle();
        EXPECT_EQ(theirs, readFile(path)) << "not saved over";
        ASSERT_TRUE(opens(""));
        EXPECT_EQ(30u, load(ADDRESS_BOOK_ID).size());
    }

    // A book whose folder is missing at open names it; once the folder and
    // a file are back, that file is not saved over either.
    std::string folder = tempPath("tolvex_gone_folder");
    std::string inside = folder + "/book.cdb";
    remove(inside.c_str());
    removeFolder(folder.c_str());
    book(book::CMD_OPEN, withPath(inside));
    kx::message page;
    load(ADDRESS_BOOK_ID, &page);
    EXPECT_EQ(folder + book::FOLDER_MISSING, firstStatus(page));
    makeFolder(folder.c_str());
    writeFile(inside, theirs);
    add(entry("10.9.9.9", "admin"));
    settle();
    EXPECT_EQ(theirs, readFile(inside));
    remove(inside.c_str());
    removeFolder(folder.c_str());
}

// Sealed passwords of another user or machine are kept byte for byte.
TEST_F(AddressBookTest, SealedPasswordsThatDoNotOpenHereAreKept) {
    kx::message foreign = entry("10.0.0.1", "admin");
    foreign.removeValue(book::PASSWORD);
    vector<unsigned char> sealed;
    for (char c : std::string("sealed elsewhere"))
        sealed.push_back(static_cast<unsigned char>(c));
    foreign.setRaw(book::SEALED_PASSWORD, sealed);
    vector<unsigned char> flat;
    foreign.flatten(flat);
    Bytes file = {0x0d, 0xf0, 0x1d, 0xc0, static_cast<unsigned char>(flat.size()), 0, 0, 0};
    file.insert(file.end(), flat.begin(), flat.end());
    writeFile(path, file);
    ASSERT_TRUE(opens(""));
    kx::message page;
    std::vector<kx::message> shown = load(ADDRESS_BOOK_ID, &page);
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ("", std::string(shown[0].getString(book::PASSWORD).c_str()));
    // The list says so, as a notice, not an error.
    EXPECT_EQ(path + ": 1 saved password does not open for this user (kept as it is)",
              std::string(page.getString(book::NOTICE_TEXT).c_str()));
    EXPECT_EQ("", firstStatus(page));
    add(entry("10.0.0.2", "admin"));
    settle();
    EXPECT_TRUE(contains(readFile(path), "sealed elsewhere")) << "saved again as it was";
    ASSERT_TRUE(opens(""));
    EXPECT_EQ(2u, load(ADDRESS_BOOK_ID).size());

    // An edit of the entry here: an empty password field keeps the sealed
    // password; a password typed, or Keep Password cleared, replaces it.
    struct Case {
        char const* password;
        bool keep;
        bool kept;
    };
    Case const edits[] = {{"", true, true}, {"typed here", true, false}, {"", false, false}};
    for (Case const& c : edits) {
        SCOPED_TRACE(std::string(c.password) + (c.keep ? " keep" : ""));
        writeFile(path, file);
        ASSERT_TRUE(opens(""));
        kx::message edit = entry("10.0.0.1", "admin");
        edit.setString(book::PASSWORD, c.password);
        edit.setBool(book::KEEP_PASSWORD, c.keep);
        edit.setString(book::NOTE, "edited");
        add(edit);
        settle();
        EXPECT_EQ(c.kept, contains(readFile(path), "sealed elsewhere"));
        ASSERT_TRUE(opens(""));
        std::vector<kx::message> again = load(ADDRESS_BOOK_ID);
        ASSERT_EQ(1u, again.size());
        EXPECT_EQ("edited", std::string(again[0].getString(book::NOTE).c_str()));
        EXPECT_EQ(c.kept ? "" : c.password,
                  std::string(again[0].getString(book::PASSWORD).c_str()));
        load(ADDRESS_BOOK_ID, &page);
        EXPECT_EQ(c.kept, page.hasValue(book::NOTICE_TEXT));
    }
}

unsigned int g_seals = 0;

bool countedSeal(string const& secret, vector<unsigned char>& sealed) {
    ++g_seals;
    return standin::protect(secret, sealed);
}

// A password is sealed when it is set or read, under one key a run: an
// import, the saves after it and an edit ask the user's protection once in
// all, and the file holds no password in the clear. A password sealed the
// older way is sealed anew when read, and its entry saved so.
TEST_F(AddressBookTest, PasswordsAreSealedWhenSetOrReadNotAtEachSave) {
    setUserProtection(countedSeal, standin::unprotect);
    g_seals = 0;
    ASSERT_TRUE(opens(""));
    vector<kx::message> listed;
    for (unsigned int i = 0; i < 20; ++i)
        listed.push_back(entry(("10.4.0." + std::to_string(i)).c_str(), "admin"));
    std::string list = tempPath("tolvex_sealed.tlx");
    vector<unsigned char> listBytes = addressListBytes(listed, true);
    writeFile(list, Bytes(listBytes.begin(), listBytes.end()));
    book(book::CMD_IMPORT, withPath(list));
    settle();
    kx::message edit = entry("10.4.0.3", "admin");
    edit.setString(book::PASSWORD, "changed");
    add(edit);
    settle();
    add(entry("10.4.0.4", "admin")); // the same password again
    settle();
    EXPECT_EQ(1u, g_seals);
    Bytes file = readFile(path);
    EXPECT_FALSE(contains(file, "secret-of-"));
    EXPECT_FALSE(contains(file, "changed"));

    forgetSealingKeys(); // the next run
    ASSERT_TRUE(opens(""));
    std::vector<kx::message> shown = load(ADDRESS_BOOK_ID);
    ASSERT_EQ(20u, shown.size());
    EXPECT_EQ("changed", std::string(shown[3].getString(book::PASSWORD).c_str()));
    EXPECT_EQ("secret-of-10.4.0.19", std::string(shown[19].getString(book::PASSWORD).c_str()));

    kx::message older = entry("10.5.0.1", "admin");
    older.removeValue(book::PASSWORD);
    vector<unsigned char> sealed;
    standin::protect("older", sealed);
    older.setRaw(book::SEALED_PASSWORD, sealed);
    vector<unsigned char> flat;
    older.flatten(flat);
    Bytes oldFile = {0x0d, 0xf0, 0x1d, 0xc0, static_cast<unsigned char>(flat.size()), 0, 0, 0};
    oldFile.insert(oldFile.end(), flat.begin(), flat.end());
    writeFile(path, oldFile);
    ASSERT_TRUE(opens(""));
    add(entry("10.5.0.2", "admin"));
    settle();
    Bytes saved = readFile(path);
    BookContents back = readBook(saved.data(), saved.size(), false, "");
    ASSERT_EQ(2u, back.entries.size());
    EXPECT_EQ("older", std::string(back.entries[0].getString(book::PASSWORD).c_str()));
    EXPECT_TRUE(isKeySealed(back.entries[0].getRaw(book::SEALED_PASSWORD)));
    remove(list.c_str());
}

// A book under a master password keeps its passwords plain in memory, as
// its file does: opening it seals none (a long book unlocked at its prompt
// sealed every one for nothing). Written without a master password, every
// password is sealed then, and none is written plain.
TEST_F(AddressBookTest, ABookUnderAMasterPasswordSealsOnlyWhenWrittenWithoutOne) {
    vector<kx::message> entries;
    for (unsigned int i = 0; i < 3; ++i)
        entries.push_back(entry(("10.8.0." + std::to_string(i)).c_str(), "admin"));
    unsigned char nonce[BOOK_NONCE_LENGTH] = {2};
    writeFile(path, bytes(bookBytes(entries, "m", nonce)));
    ASSERT_TRUE(opens("m"));
    std::vector<kx::message> shown = load(ADDRESS_BOOK_ID);
    ASSERT_EQ(3u, shown.size());
    for (kx::message const& e : shown) {
        EXPECT_EQ("secret-of-" + std::string(e.getString(book::ADDRESS).c_str()),
                  std::string(e.getString(book::PASSWORD).c_str()));
        EXPECT_FALSE(e.hasValue(book::SEALED_PASSWORD));
    }
    kx::message none;
    none.setString(book::PASSWORD, "");
    EXPECT_FALSE(isError(book(book::CMD_SET_PASSWORD, none), nullptr, nullptr));
    Bytes file = readFile(path);
    EXPECT_FALSE(contains(file, "secret-of-"));
    BookContents back = readBook(file.data(), file.size(), false, "");
    ASSERT_EQ(3u, back.entries.size());
    for (kx::message const& e : back.entries) {
        EXPECT_TRUE(isKeySealed(e.getRaw(book::SEALED_PASSWORD)));
        EXPECT_EQ("secret-of-" + std::string(e.getString(book::ADDRESS).c_str()),
                  std::string(e.getString(book::PASSWORD).c_str()));
    }
}

// A long import comes in a slice a turn, so the program keeps answering; a
// change made meanwhile takes the rest of the import first and is not undone
// by it, and the save holds every entry.
TEST_F(AddressBookTest, ALongImportComesInSlicesAndAChangeWaitsForIt) {
    ASSERT_TRUE(opens(""));
    unsigned int const n = 2 * book::IMPORT_SLICE + 10;
    vector<kx::message> listed;
    for (unsigned int i = 0; i < n; ++i)
        listed.push_back(entry(
            ("10.6." + std::to_string(i / 256) + "." + std::to_string(i % 256)).c_str(), "admin"));
    std::string list = tempPath("tolvex_long.tlx");
    vector<unsigned char> listBytes = addressListBytes(listed, true);
    writeFile(list, Bytes(listBytes.begin(), listBytes.end()));
    Reference<Recorder> notices(new Recorder);
    unsigned int const to[3] = {0, ADDRESS_BOOK_ID, PATH_END};
    kx::message sub;
    client->subscribe(notices, to, sub);
    clock.advance(0);
    unsigned int writes = safeWriteCount();
    EXPECT_FALSE(isError(book(book::CMD_IMPORT, withPath(list)), nullptr, nullptr));
    clock.advance(book::IMPORT_SLICE_DELAY_MS);
    EXPECT_TRUE(notices->events.empty()) << "a slice is still to come";
    kx::message mine = listed.back();
    mine.setString(book::NOTE, "mine");
    add(mine);
    settle();
    EXPECT_EQ(writes + 1, safeWriteCount());
    Bytes saved = readFile(path);
    BookContents back = readBook(saved.data(), saved.size(), false, "");
    ASSERT_EQ(n, back.entries.size());
    EXPECT_EQ("mine", std::string(back.entries.back().getString(book::NOTE).c_str()));
    remove(list.c_str());
}

// A long book reaches its list in pages of a thousand entries: an object
// map tells a batch of more than 49 records in one event, where pages of
// 19 made it tell every entry on its own, and a list of 100,000 filled for
// a minute and a half.
TEST_F(AddressBookTest, ALongBookLoadsInPagesOfAThousand) {
    unsigned int const n = 2 * book::LOAD_PAGE_ENTRIES + 500;
    vector<kx::message> entries;
    for (unsigned int i = 0; i < n; ++i)
        entries.push_back(entry(
            ("10.7." + std::to_string(i / 256) + "." + std::to_string(i % 256)).c_str(), "admin"));
    unsigned char nonce[BOOK_NONCE_LENGTH] = {0};
    vector<unsigned char> bytes = bookBytes(entries, string(), nonce);
    writeFile(path, Bytes(bytes.begin(), bytes.end()));
    ASSERT_TRUE(opens(""));
    kx::message first;
    std::vector<kx::message> all = load(ADDRESS_BOOK_ID, &first);
    EXPECT_EQ(1000u, first.countMessageArray(kx::STD_OBJS));
    ASSERT_EQ(n, all.size());
    for (unsigned int i = 0; i < n; ++i)
        ASSERT_EQ(entries[i].getString(book::ADDRESS), all[i].getString(book::ADDRESS)) << i;
}

// An entry is measured as it will be stored, with the group id and session
// the book adds, whether it comes as an add or in an imported list, and
// with or without a master password: one that would not fit is refused;
// one that is taken reads back whole.
TEST_F(AddressBookTest, EntriesAreMeasuredAsTheyWillBeStored) {
    struct Case {
        unsigned int note;
        bool password;
        bool master;
        bool taken;
    };
    Case const cases[] = {
        {65500, false, false, false}, {65500, false, true, false},
        {65500, true, false, false},  {70000, false, false, false}, // past a field's own limit
        {65400, false, false, true},  {65400, false, true, true},
    };
    std::string list = tempPath("tolvex_huge.tlx");
    for (Case const& c : cases) {
        for (bool imported : {false, true}) {
            if (imported && c.note > 0xffff)
                continue; // an address list cannot carry such a field at all
            SCOPED_TRACE(std::to_string(c.note) + (c.password ? " password" : "") +
                         (c.master ? " master" : "") + (imported ? " imported" : ""));
            remove(path.c_str());
            ASSERT_TRUE(opens(c.master ? "master" : ""));
            add(entry("10.0.0.1", "admin"));
            kx::message big = entry("10.0.0.2", "admin");
            big.setString(book::NOTE, string(c.note, 'n'));
            if (!c.password)
                big.removeValue(book::PASSWORD);
            kx::message reply;
            if (imported) {
                vector<unsigned char> listBytes =
                    addressListBytes(vector<kx::message>(1, big), c.password);
                writeFile(list, Bytes(listBytes.begin(), listBytes.end()));
                reply = book(book::CMD_IMPORT, withPath(list));
            } else {
                reply = book(kx::CMD_ADDOBJ, big);
            }
            unsigned int code = 0;
            string text;
            EXPECT_EQ(!c.taken, isError(reply, &code, &text));
            if (!c.taken && !imported) {
                EXPECT_EQ(kx::ERROR_TOOBIG, code);
                EXPECT_EQ(string(book::TOO_BIG_TEXT), text);
                // The box shows the code beside the text: the text names the limit.
                EXPECT_NE(string::npos, text.find(toString(BOOK_MAX_RECORD))) << text.c_str();
            }
            settle();
            ASSERT_TRUE(opens(c.master ? "master" : ""));
            kx::message page;
            EXPECT_EQ(c.taken ? 2u : 1u, load(ADDRESS_BOOK_ID, &page).size());
            EXPECT_EQ("", firstStatus(page)) << "the book reads whole";
        }
    }
    remove(list.c_str());

    // The largest entry the book takes (found by trying, each try replacing
    // the entry, so that its id is known) reads back whole; with a password,
    // its sealed form is the larger one.
    for (int kind = 0; kind < 4; ++kind) {
        bool master = kind & 1, password = kind & 2;
        SCOPED_TRACE(std::string(master ? "master" : "plain") + (password ? " password" : ""));
        remove(path.c_str());
        ASSERT_TRUE(opens(master ? "master" : ""));
        add(entry("10.0.0.2", "admin"));
        for (unsigned int note = 0xffff; note > 65000; --note) {
            kx::message largest = entry("10.0.0.2", "admin");
            if (!password)
                largest.removeValue(book::PASSWORD);
            largest.setString(book::NOTE, string(note, 'n'));
            if (!isError(book(kx::CMD_ADDOBJ, largest), nullptr, nullptr))
                break;
        }
        settle();
        ASSERT_TRUE(opens(master ? "master" : ""));
        kx::message page;
        EXPECT_EQ(1u, load(ADDRESS_BOOK_ID, &page).size());
        EXPECT_EQ("", firstStatus(page));
        if (master) { // and once the master password is taken off
            kx::message none;
            none.setString(book::PASSWORD, "");
            EXPECT_FALSE(isError(book(book::CMD_SET_PASSWORD, none), nullptr, nullptr));
            ASSERT_TRUE(opens(""));
            EXPECT_EQ(1u, load(ADDRESS_BOOK_ID, &page).size());
            EXPECT_EQ("", firstStatus(page));
        }
    }
}

// Whatever the book writes reads again whole: entries around the largest
// one the book takes, with and without a password and a master password,
// added or imported (an imported password is sealed before it is measured,
// as an added one is: sealed, it is the larger), between two small ones,
// saved by the book and saved elsewhere with and without a master password.
TEST_F(AddressBookTest, BooksWrittenAtTheRecordLimitReadAgainWhole) {
    std::string list = tempPath("tolvex_edge.tlx");
    std::string copy = tempPath("tolvex_edge_copy.cdb");
    // With the fields an imported entry has, so that both ways measure alike.
    auto big = [](unsigned int note, bool password) {
        kx::message e = entry("10.0.0.2", "admin", "");
        e.setString(book::NOTE, string(note, 'n'));
        if (!password)
            e.setString(book::PASSWORD, "");
        return e;
    };
    for (int kind = 0; kind < 4; ++kind) {
        bool master = kind & 1, password = kind & 2;
        char const* key = master ? "master" : "";
        remove(path.c_str());
        ASSERT_TRUE(opens(key));
        unsigned int largest = 0;
        for (unsigned int note = 0xffff; note > 65000 && !largest; --note)
            if (!isError(book(kx::CMD_ADDOBJ, big(note, password)), nullptr, nullptr))
                largest = note;
        ASSERT_NE(0u, largest);
        for (unsigned int note : {largest - 1, largest, largest + 1, largest + 60}) {
            for (bool imported : {false, true}) {
                SCOPED_TRACE(std::to_string(note) + " of " + std::to_string(largest) +
                             (password ? " password" : "") + (master ? " master" : "") +
                             (imported ? " imported" : " added"));
                remove(path.c_str());
                ASSERT_TRUE(opens(key));
                add(entry("10.0.0.1", "admin"));
                kx::message reply;
                if (imported) {
                    writeFile(list, bytes(addressListBytes(
                                        vector<kx::message>(1, big(note, password)), true)));
                    reply = book(book::CMD_IMPORT, withPath(list));
                } else {
                    reply = book(kx::CMD_ADDOBJ, big(note, password));
                }
                bool taken = !isError(reply, nullptr, nullptr);
                EXPECT_EQ(note <= largest, taken);
                add(entry("10.0.0.3", "admin"));
                settle();
                unsigned int entries = taken ? 3u : 2u;
                ASSERT_TRUE(opens(key));
                kx::message page;
                EXPECT_EQ(entries, load(ADDRESS_BOOK_ID, &page).size());
                EXPECT_EQ("", firstStatus(page)) << "the book reads whole";
                for (char const* other : {"", "other"}) {
                    EXPECT_FALSE(
                        isError(book(book::CMD_SAVE_AS, withPath(copy, other)), nullptr, nullptr));
                    Bytes saved = readFile(copy);
                    BookContents back = readBook(saved.data(), saved.size(), false, other);
                    EXPECT_FALSE(back.damaged()) << "saved elsewhere under '" << other << "'";
                    EXPECT_EQ(entries, back.entries.size());
                }
            }
        }
    }
    remove(list.c_str());
    remove(copy.c_str());
}

// Changes the book cannot keep are refused when made, not lost later.
TEST_F(AddressBookTest, ChangesThatWouldBeLostAreRefused) {
    unsigned int code = 0;
    string text;
    ASSERT_TRUE(opens(""));
    add(entry("10.0.0.2", "admin"));

    // A locked book shows nothing of its file: adds and removes are refused.
    add(entry("10.0.0.4", "admin"));
    kx::message password;
    password.setString(book::PASSWORD, "pw");
    book(book::CMD_SET_PASSWORD, password);
    ASSERT_FALSE(opens(""));
    EXPECT_TRUE(isError(book(kx::CMD_ADDOBJ, entry("10.0.0.5", "admin")), &code, &text));
    EXPECT_EQ(kx::ERROR_NOTALLOWED, code);
    EXPECT_EQ(string(book::LOCKED_TEXT), text);
    kx::message removal;
    removal.setU32(kx::STD_ID, 1);
    EXPECT_TRUE(isError(book(kx::CMD_REMOVEOBJ, removal), &code, nullptr));
    EXPECT_EQ(kx::ERROR_NOTALLOWED, code);
    EXPECT_FALSE(isError(book(book::CMD_SET_PASSWORD, password), nullptr, nullptr));
    EXPECT_EQ(2u, load(ADDRESS_BOOK_ID).size()) << "the file as it was";
}

// An export never writes a list over the book's own file, and a locked
// book, which shows nothing of its file, is neither saved as nor exported.
TEST_F(AddressBookTest, ExportsAndSavesThatWouldLoseTheBookAreRefused) {
    ASSERT_TRUE(opens(""));
    add(entry("10.0.0.1", "admin"));
    settle();
    Bytes saved = readFile(path);
    std::string shouted = path;
    for (char& ch : shouted)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
    for (std::string const& over : {path, shouted}) {
        SCOPED_TRACE(over);
        EXPECT_TRUE(isError(book(book::CMD_EXPORT, withPath(over)), nullptr, nullptr));
        kx::message page;
        load(ADDRESS_BOOK_ID, &page);
        EXPECT_EQ(over + book::IS_THE_BOOK, firstStatus(page));
        EXPECT_EQ(saved, readFile(path));
    }

    kx::message password;
    password.setString(book::PASSWORD, "pw");
    book(book::CMD_SET_PASSWORD, password);
    ASSERT_FALSE(opens(""));
    std::string elsewhere = tempPath("tolvex_locked_copy");
    remove(elsewhere.c_str());
    for (unsigned int command : {book::CMD_SAVE_AS, book::CMD_EXPORT}) {
        SCOPED_TRACE(command);
        string text;
        EXPECT_TRUE(isError(book(command, withPath(elsewhere)), nullptr, &text));
        EXPECT_EQ(string(book::LOCKED_TEXT), text);
        EXPECT_TRUE(readFile(elsewhere).empty()) << "nothing written";
    }
}

// Another list takes the place of the list before: its subscribers hear
// in one notice that each entry left, before they are told to load, and no
// entry of the new list comes under an id of the old one.
TEST_F(AddressBookTest, AnotherListLeavesNothingOfTheListBefore) {
    std::string other = tempPath("tolvex_other.cdb");
    remove(other.c_str());
    ASSERT_TRUE(book(book::CMD_OPEN, withPath(other)).getBool(book::LOCKED, true) == false);
    add(entry("10.0.0.9", "ops"));
    settle();
    ASSERT_TRUE(opens(""));
    std::vector<unsigned int> before;
    for (char const* address : {"10.0.0.1", "10.0.0.2"})
        before.push_back(add(entry(address, "admin", "edge")));
    settle();
    Reference<Recorder> notices(new Recorder);
    unsigned int const to[3] = {0, ADDRESS_BOOK_ID, PATH_END};
    kx::message sub;
    client->subscribe(notices, to, sub);
    clock.advance(0);
    notices->events.clear();

    book(book::CMD_OPEN, withPath(other));
    ASSERT_LE(2u, notices->events.size());
    std::vector<unsigned int> left;
    for (auto const& bytes : messageOf(notices->events[0]).getMessageArray(kx::STD_OBJS)) {
        kx::message record(bytes);
        EXPECT_NE(0u, record.getU32(kx::STD_DEAD, 0));
        left.push_back(record.getU32(kx::STD_ID, 0));
    }
    EXPECT_EQ(before, left);
    EXPECT_FALSE(messageOf(notices->events.back()).hasArray(kx::STD_OBJS)) << "then: load";
    std::vector<kx::message> now = load(ADDRESS_BOOK_ID);
    ASSERT_EQ(1u, now.size());
    unsigned int id = now[0].getU32(kx::STD_ID, 0);
    EXPECT_TRUE(std::find(before.begin(), before.end(), id) == before.end()) << id;
    EXPECT_EQ("", std::string(now[0].getString(book::GROUP).c_str()));
    remove(other.c_str());
}

// A book whose entry fits its file only while its password is plain (an
// encrypted book's) grows past the record limit once the password is sealed
// at the open: no file can take that book, so no Save As is offered for it.
TEST_F(AddressBookTest, ABookWithAnEntryTooBigForAnyFileSaysSo) {
    unsigned char nonce[BOOK_NONCE_LENGTH] = {1};
    bool found = false;
    for (unsigned int note = 65535; note > 65000 && !found; note -= 8) {
        kx::message big = entry("10.0.0.1", "admin");
        big.setString(book::NOTE, string(note, 'n'));
        writeFile(path, bytes(bookBytes(vector<kx::message>(1, big), "m", nonce)));
        if (!opens("m") || load(ADDRESS_BOOK_ID).size() != 1)
            continue;
        found = !addressBookFitsAFile();
    }
    ASSERT_TRUE(found);
    kx::message page;
    load(ADDRESS_BOOK_ID, &page);
    EXPECT_NE(std::string::npos, firstStatus(page).find(book::TOO_BIG_TEXT));
    remove(path.c_str());
    ASSERT_TRUE(opens("")) << "another list";
    EXPECT_TRUE(addressBookFitsAFile());
}

// Opening another list first writes the change still waiting for this one.
TEST_F(AddressBookTest, OpeningAnotherListSavesThePendingChange) {
    ASSERT_TRUE(opens(""));
    add(entry("10.0.0.1", "admin"));
    std::string other = tempPath("tolvex_other.cdb");
    remove(other.c_str());
    book(book::CMD_OPEN, withPath(other));
    settle();
    ASSERT_TRUE(opens(""));
    EXPECT_EQ(1u, load(ADDRESS_BOOK_ID).size());
    remove(other.c_str());
}

TEST_F(AddressBookTest, DamagedAndForeignFiles) {
    auto record = [](kx::message const& m) {
        vector<unsigned char> flat;
        m.flatten(flat);
        Bytes r = {static_cast<unsigned char>(flat.size()),
                   static_cast<unsigned char>(flat.size() >> 8), 0, 0};
        r.insert(r.end(), flat.begin(), flat.end());
        return r;
    };
    Bytes file = {0x0d, 0xf0, 0x1d, 0xc0};
    Bytes good = record(entry("10.0.0.1", "admin"));
    file.insert(file.end(), good.begin(), good.end());
    Bytes broken = {5, 0, 0, 0, 'j', 'u', 'n', 'k', '!'};
    file.insert(file.end(), broken.begin(), broken.end());
    Bytes second = record(entry("10.0.0.2", "admin"));
    file.insert(file.end(), second.begin(), second.end());
    Bytes huge = {0, 0, 1, 0};
    file.insert(file.end(), huge.begin(), huge.end());
    file.insert(file.end(), good.begin(), good.end());
    writeFile(path, file);
    {
        LogCapture log;
        ASSERT_TRUE(opens(""));
        EXPECT_TRUE(log.contains("1 records of ")) << log.text();
    }
    EXPECT_EQ(2u, load(ADDRESS_BOOK_ID).size()) << "the unreadable record left out, the read "
                                                   "stopped at the long length";
    // What was read shows; the file is never saved over, whatever changes.
    kx::message page;
    load(ADDRESS_BOOK_ID, &page);
    EXPECT_EQ(path + book::DAMAGED, firstStatus(page));
    add(entry("10.0.0.9", "admin"));
    settle();
    kx::message password;
    password.setString(book::PASSWORD, "new");
    string refusal;
    EXPECT_TRUE(isError(book(book::CMD_SET_PASSWORD, password), nullptr, &refusal))
        << "no password for a book that is not written";
    EXPECT_EQ(string((path + book::DAMAGED).c_str()), refusal);
    EXPECT_EQ(file, readFile(path)) << "damaged: kept byte for byte";

    // Saved elsewhere, the list reads whole from there.
    std::string elsewhere = tempPath("tolvex_book_copy.cdb");
    kx::message saveAs = withPath(elsewhere, "");
    EXPECT_FALSE(isError(book(book::CMD_SAVE_AS, saveAs), nullptr, nullptr));
    book(book::CMD_OPEN, withPath(elsewhere));
    load(ADDRESS_BOOK_ID, &page);
    EXPECT_EQ("", firstStatus(page));
    EXPECT_EQ(3u, load(ADDRESS_BOOK_ID).size());
    remove(elsewhere.c_str());

    struct Case {
        Bytes bytes;
        char const* why;
    };
    Case const cases[] = {
        {{'<', 'h', 't', 'm', 'l', '>'}, book::NOT_A_LIST},
        {{0x0d, 0xf0}, book::NOT_A_LIST},
        {{0x0d, 0xf0, 0x1d, 0xc0, 9, 0, 0, 0, 1, 2}, book::DAMAGED}, // a record past the end
        {{0x0f, 0x10, 0xc0, 0xbe, 0, 0}, book::NOT_A_LIST},          // an address list
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.why);
        writeFile(path, c.bytes);
        EXPECT_TRUE(opens("")) << "not locked: no password would help";
        add(entry("10.0.0.3", "admin"));
        settle();
        EXPECT_EQ(c.bytes, readFile(path)) << "never saved over";
        load(ADDRESS_BOOK_ID, &page);
        EXPECT_EQ(path + c.why, firstStatus(page));
    }
    // An empty file is an empty list, written at the next change.
    writeFile(path, Bytes());
    ASSERT_TRUE(opens(""));
    load(ADDRESS_BOOK_ID, &page);
    EXPECT_EQ("", firstStatus(page));
    add(entry("10.0.0.3", "admin"));
    settle();
    EXPECT_EQ(BOOK_ENTRIES_MAGIC, firstWord(readFile(path)));
}

// Import is all or nothing; failed imports and exports say why.
TEST_F(AddressBookTest, FailedImportsAndExportsChangeNothing) {
    ASSERT_TRUE(opens(""));
    add(entry("10.0.0.1", "admin"));
    settle();
    std::string list = tempPath("tolvex_bad.tlx");
    Bytes whole = {0x0f, 0x10, 0xc0, 0xbe};
    for (std::string f :
         {std::string("\x0a\x00\x04host1.1.1", 12), std::string("\x09\x00\x04typeaddr", 11)})
        whole.insert(whole.end(), f.begin(), f.end());
    whole.insert(whole.end(), {0, 0});
    struct Case {
        Bytes bytes;
        std::string why;
    };
    Case const cases[] = {
        {Bytes(whole.begin(), whole.end() - 1), book::DAMAGED},   // ends inside a record
        {Bytes(whole.begin(), whole.begin() + 9), book::DAMAGED}, // inside a key
        {{'P', 'K', 3, 4, 0}, book::NOT_A_LIST},
        {{0x0d, 0xf0, 0x1d, 0xc0, 0, 0, 2, 0}, book::DAMAGED}, // a book, cut
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.why);
        writeFile(list, c.bytes);
        EXPECT_TRUE(isError(book(book::CMD_IMPORT, withPath(list)), nullptr, nullptr));
        kx::message page;
        EXPECT_EQ(1u, load(ADDRESS_BOOK_ID, &page).size()) << "nothing added";
        EXPECT_EQ(list + c.why, firstStatus(page));
    }
    remove(list.c_str());
    book(book::CMD_IMPORT, withPath(list));
    kx::message page;
    load(ADDRESS_BOOK_ID, &page);
    EXPECT_EQ("could not read " + list, firstStatus(page));

    std::string nowhere = tempPath("no-such-folder/out.tlx");
    EXPECT_TRUE(isError(book(book::CMD_EXPORT, withPath(nowhere)), nullptr, nullptr));
    load(ADDRESS_BOOK_ID, &page);
    std::string missing = ": " + tempPath("no-such-folder") + book::FOLDER_MISSING;
    EXPECT_EQ("could not write " + nowhere + missing, firstStatus(page));
    EXPECT_TRUE(isError(book(book::CMD_SAVE_AS, withPath(nowhere)), nullptr, nullptr));
    load(ADDRESS_BOOK_ID, &page);
    EXPECT_EQ("could not save " + nowhere + missing, firstStatus(page));

    // A whole list imports, and the next save clears the last error.
    writeFile(list, whole);
    EXPECT_FALSE(isError(book(book::CMD_IMPORT, withPath(list)), nullptr, nullptr));
    settle();
    EXPECT_EQ(2u, load(ADDRESS_BOOK_ID, &page).size());
    EXPECT_EQ("", firstStatus(page));
    remove(list.c_str());
}

TEST_F(AddressBookTest, AddressListsGoOutAndComeIn) {
    add(entry("10.0.0.1", "admin", "Lab"));
    kx::message e = entry("10.0.0.2", "ops");
    e.setBool(book::KEEP_PASSWORD, false);
    add(e);
    std::string list = tempPath("tolvex_list.tlx");
    kx::message out = withPath(list);
    EXPECT_FALSE(isError(book(book::CMD_EXPORT, out), nullptr, nullptr));
    Bytes bare = readFile(list);
    EXPECT_EQ(ADDRESS_LIST_MAGIC, firstWord(bare));
    EXPECT_FALSE(contains(bare, "\x03pwd")) << "no pwd field";
    EXPECT_TRUE(contains(bare, std::string("\x0a\x00\x08keep-pwd\x00", 12)));
    out.setBool(book::KEEP_PASSWORD, true);
    book(book::CMD_EXPORT, out);
    Bytes full = readFile(list);
    EXPECT_TRUE(contains(full, "secret-of-10.0.0.1"));
    EXPECT_FALSE(contains(full, "secret-of-10.0.0.2")) << "only entries that keep theirs";

    // An older list by hand: defaults, other record types, a bad field.
    Bytes older = {0x0f, 0x10, 0xc0, 0xbe};
    auto field = [&](std::string key, std::string value) {
        unsigned int size = key.size() + value.size() + 1;
        older.push_back(static_cast<unsigned char>(size));
        older.push_back(static_cast<unsigned char>(size >> 8));
        older.push_back(static_cast<unsigned char>(key.size()));
        older.insert(older.end(), key.begin(), key.end());
        older.insert(older.end(), value.begin(), value.end());
    };
    auto end = [&] { older.push_back(0), older.push_back(0); };
    field("host", "192.168.88.1");
    field("type", "addr");
    end();
    field("host", "ignored");
    field("type", "group");
    end();
    older.insert(older.end(), {3, 0, 9, 'x', 'y'}); // key length beyond the field
    field("host", "192.168.88.2");
    field("login", "ops");
    field("secure-mode", std::string(1, '\0'));
    field("type", "addr");
    end();
    writeFile(list, older);
    LogCapture log;
    EXPECT_FALSE(isError(book(book::CMD_IMPORT, withPath(list)), nullptr, nullptr));
    EXPECT_TRUE(log.contains("ERROR: bad record - skipping"));
    std::vector<kx::message> all = load(ADDRESS_BOOK_ID);
    ASSERT_EQ(4u, all.size()) << "added to what was there";
    EXPECT_EQ("admin", std::string(all[2].getString(book::LOGIN).c_str()));
    EXPECT_TRUE(all[2].getBool(book::SECURE));
    EXPECT_TRUE(all[2].getBool(book::KEEP_PASSWORD));
    EXPECT_EQ("ops", std::string(all[3].getString(book::LOGIN).c_str()));
    EXPECT_FALSE(all[3].getBool(book::SECURE, true));
    remove(list.c_str());
    EXPECT_TRUE(isError(book(book::CMD_IMPORT, withPath(list)), nullptr, nullptr))
        << "a missing file is a failed import";
}

TEST_F(AddressBookTest, SessionsOfAFolder) {
    std::string folder = tempPath("tolvex_sessions");
    std::vector<std::string> files = {"router%1.zef", "b.ZEF", "settings.cfg.zef", "notes.txt"};
    makeFolder(folder.c_str()); // may exist already
    for (std::string const& f : files)
        writeFile(folder + "/" + f, Bytes{1});
    kx::message rescan = withPath(folder);
    book(book::CMD_SESSIONS_FOLDER, rescan);
    std::vector<std::string> sessions = names(SESSION_LIST_ID);
    ASSERT_EQ(4u, sessions.size());
    std::vector<std::string> found(sessions.begin(), sessions.begin() + 2);
    std::sort(found.begin(), found.end());
    EXPECT_EQ((std::vector<std::string>{"b", "router:1"}), found);
    EXPECT_EQ("<none>", sessions[2]);
    EXPECT_EQ("<own>", sessions[3]);
    for (std::string const& f : files)
        remove((folder + "/" + f).c_str());
    book(book::CMD_SESSIONS_FOLDER, withPath(folder + "/missing"));
    EXPECT_EQ((std::vector<std::string>{"<none>", "<own>"}), names(SESSION_LIST_ID));
}

TEST_F(AddressBookTest, TheDeviceReachesNoneOfTheFixedIds) {
    kx::message add = entry("10.6.6.6", "mallory");
    for (unsigned int id : {ADDRESS_BOOK_ID, GROUP_LIST_ID, SESSION_LIST_ID}) {
        for (unsigned int command : {kx::CMD_ADDOBJ, kx::CMD_SUBSCRIBE, book::CMD_EXPORT}) {
            kx::message m(add);
            m.setU32Array(kx::SYS_TO, vector<unsigned int>{0, id});
            m.setU32Array(kx::SYS_FROM, vector<unsigned int>{7});
            m.setU32(kx::SYS_CMD, command);
            m.setString(book::ADDRESS, tempPath("tolvex_stolen.tlx").c_str());
            LogCapture log;
            getLooper()->fromRemote(m);
            clock.advance(0);
            EXPECT_TRUE(log.contains("WARNING: refused device message for in-process handler"))
                << id;
        }
    }
    EXPECT_TRUE(load(ADDRESS_BOOK_ID).empty());
    EXPECT_TRUE(readFile(tempPath("tolvex_stolen.tlx")).empty());
    EXPECT_EQ(0u, getGroupList()->subscriberCount());
    EXPECT_EQ(0u, getSessionList()->subscriberCount());
}

#ifdef _WIN32
TEST(UserProtection, SealsForThisUserAndOpensAgain) {
    vector<unsigned char> sealed;
    ASSERT_TRUE(platformProtect("pa ss", sealed));
    std::string bytes(reinterpret_cast<char const*>(sealed.data()), sealed.size());
    EXPECT_EQ(std::string::npos, bytes.find("pa ss"));
    string opened;
    ASSERT_TRUE(platformUnprotect(sealed, opened));
    EXPECT_EQ("pa ss", std::string(opened.c_str()));
    sealed.resize(10);
    EXPECT_FALSE(platformUnprotect(sealed, opened)) << "a cut blob does not open";
}
#endif

} // namespace
