// The settings manager: ids, loading files with odd messages, saving that
// reproduces the file, saves that fail at each step without touching the
// old file, and the persistent registry.
#include "uik/settings_manager.h"

#include "death_test_style.h"
#include "log_capture.h"
#include "base/files.h"
#include "uik/settings_files.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
typedef std::vector<unsigned char> Bytes;

std::string readFile(fs::path const& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(fs::path const& path, std::string const& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> namesIn(fs::path const& folder) {
    std::vector<std::string> names;
    for (auto const& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

string text(std::string const& s) {
    return string(s.data(), static_cast<unsigned int>(s.size()));
}

std::string record(std::string const& key, std::string const& value) {
    std::string out;
    size_t len = key.size() + value.size() + 1;
    out += static_cast<char>(len & 0xFF);
    out += static_cast<char>(len >> 8);
    out += static_cast<char>(key.size());
    return out + key + value;
}

std::string id(unsigned int n) {
    return std::string{static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                       static_cast<char>(n >> 24)};
}

const std::string End("\0\0", 2);

enum Step {
    NoFailure,
    CreateFolder,
    MakeTemporary,
    Open,
    Write,
    Flush,
    Close,
    Replace,
    Read,
    Rename
};

// The platform's operations with one step made to fail.
class FailingFiles : public ISettingsFiles {
public:
    explicit FailingFiles(Step failing) : m_failing(failing), m_real(getPlatformSettingsFiles()) {}

    string folderOf(string const& name) override { return m_real->folderOf(name); }
    bool createFolder(string const& folder) override {
        return m_failing != CreateFolder && m_real->createFolder(folder);
    }
    string makeTemporaryFile(string const& folder) override {
        return m_failing == MakeTemporary ? string() : m_real->makeTemporaryFile(folder);
    }
    FILE* open(string const& path, char const* mode) override {
        // Read: a file held by another program, there but not to be opened
        // (for heldOpens tries).
        if (m_failing == Read && mode[0] == 'r' && heldOpens > 0) {
            --heldOpens;
            return nullptr;
        }
        if (m_failing == Open)
            return nullptr;
        // A stream open for reading refuses every write.
        return m_real->open(path, m_failing == Write ? "rb" : mode);
    }
    bool flush(FILE* file) override { return m_real->flush(file) && m_failing != Flush; }
    bool close(FILE* file) override { return m_real->close(file) && m_failing != Close; }
    void removeEmptyFolder(string const& path) override { m_real->removeEmptyFolder(path); }
    bool replace(string const& source, string const& target) override {
        return m_failing != Replace && m_real->replace(source, target);
    }
    bool rename(string const& source, string const& target) override {
        return m_failing != Rename && m_real->rename(source, target);
    }
    void remove(string const& path) override { m_real->remove(path); }
    bool exists(string const& path) override { return m_real->exists(path); }
    unsigned int lastError() override { return error; }
    // The codes of the Windows build: 32 is a sharing violation.
    bool isHeldByAnother(unsigned int code) override { return code == SHARING_VIOLATION; }
    string errorText(unsigned int code) override { return "error " + toString(code); }
    void pause(unsigned int milliseconds) override { paused += milliseconds; }

    static unsigned int const SHARING_VIOLATION = 32;
    static unsigned int const ACCESS_DENIED = 5;
    unsigned int error = ACCESS_DENIED;
    unsigned int heldOpens = 0xFFFFFFFFu;
    unsigned int paused = 0;

private:
    Step m_failing;
    ISettingsFiles* m_real;
};

class SettingsManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        releaseSettingsManager();
        folder = fs::path(TOLVEX_BINARY_DIR) / "test-tmp" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        fs::create_directories(folder);
        file = folder / "settings.cfg.zef";
    }
    void TearDown() override {
        setSettingsFiles(nullptr);
        releaseSettingsManager();
    }
    string fileName() const { return text(file.string()); }

    fs::path folder;
    fs::path file;
};

TEST_F(SettingsManagerTest, HandsOutIdsThatSkipThoseInUse) {
    SettingsManager* manager = getSettingsManager();
    EXPECT_TRUE(manager->hasSettings());
    ASSERT_NE(nullptr, manager->getSettings(0, nullptr, 0));
    EXPECT_EQ(nullptr, manager->getSettings(1, nullptr, 0));

    EXPECT_EQ(1u, manager->registerSettings(createMessage(), 0));
    EXPECT_EQ(2u, manager->registerSettings(createMessage(), 0));
    unsigned int newId = 0;
    EXPECT_EQ(nullptr, manager->getSettings(5, nullptr, 0));
    IMessage* fresh = manager->getSettings(5, &newId, 7);
    EXPECT_EQ(3u, newId);
    EXPECT_EQ(fresh, manager->getSettings(3, nullptr, 0));
    EXPECT_EQ(nullptr, manager->getSettings(5, nullptr, 0));
    // 0xFFFFFFFF is never an id: asking for it always gives a new message.
    manager->getSettings(0xFFFFFFFFu, &newId, 0);
    EXPECT_EQ(4u, newId);
    manager->getSettings(0xFFFFFFFFu, &newId, 0);
    EXPECT_EQ(5u, newId);

    manager->removeSettings(3);
    EXPECT_EQ(nullptr, manager->getSettings(3, nullptr, 0));
    manager->clearSettings();
    EXPECT_NE(nullptr, manager->getSettings(0, nullptr, 0));
    EXPECT_EQ(nullptr, manager->getSettings(1, nullptr, 0));
    EXPECT_EQ(6u, manager->registerSettings(createMessage(), 0));
}

TEST(SettingsIds, WrapToOneAfterTheLastId) {
    std::vector<unsigned int> inUse = {1, 2, 0xFFFFFFFEu};
    auto taken = [&inUse](unsigned int id) {
        return std::find(inUse.begin(), inUse.end(), id) != inUse.end();
    };
    unsigned int next = 0xFFFFFFFDu;
    EXPECT_EQ(0xFFFFFFFDu, pickSettingsId(next, taken));
    EXPECT_EQ(0xFFFFFFFEu, next);
    EXPECT_EQ(3u, pickSettingsId(next, taken));
    EXPECT_EQ(4u, next);
    next = 0xFFFFFFFEu;
    EXPECT_EQ(0xFFFFFFFEu, pickSettingsId(next, [](unsigned int) { return false; }));
    EXPECT_EQ(1u, next);
}

TEST_F(SettingsManagerTest, LoadsMessagesByTheirIds) {
    writeFile(file, record("id", id(0)) + End +                             // message 0
                        record("a", "first") + record("id", id(7)) + End +  //
                        record("a", "second") + record("id", id(7)) + End + //
                        record("a", "anonymous") + End +                    //
                        record("id", id(2)) + End);
    LogCapture log;
    SettingsManager* manager = getSettingsManager();
    manager->loadSettings(fileName());
    EXPECT_EQ("WARNING: bad message id\nERROR: " + file.string() +
                  " is damaged: it does not read whole\n",
              log.text());
    EXPECT_EQ(fileName(), manager->getFileName());
    ASSERT_NE(nullptr, manager->getSettings(7, nullptr, 0));
    EXPECT_EQ(string("first"), *manager->getSettings(7, nullptr, 0)->get("a"));
    EXPECT_NE(nullptr, manager->getSettings(2, nullptr, 0));
    // Loading leaves next id at 1; the search steps over the loaded ids.
    EXPECT_EQ(1u, manager->registerSettings(createMessage(), 0));
    EXPECT_EQ(3u, manager->registerSettings(createMessage(), 0));
}

TEST_F(SettingsManagerTest, ALoadedFileWithoutMessageZeroGetsAnEmptyOne) {
    SettingsManager* manager = getSettingsManager();
    manager->registerSettings(createMessage(), 0);
    string missing = text((folder / "missing.zef").string());
    manager->loadSettings(missing);
    EXPECT_EQ(missing, manager->getFileName());
    ASSERT_NE(nullptr, manager->getSettings(0, nullptr, 0));
    EXPECT_EQ(nullptr, manager->getSettings(0, nullptr, 0)->get("id"));
    EXPECT_EQ(nullptr, manager->getSettings(1, nullptr, 0));

    // An id value of another length reads as 0.
    writeFile(file, record("id", "xyz") + record("k", "v") + End);
    manager->loadSettings(fileName());
    EXPECT_EQ(string("v"), *manager->getSettings(0, nullptr, 0)->get("k"));
}

TEST_F(SettingsManagerTest, SavingAndLoadingReproducesTheFile) {
    SettingsManager* manager = getSettingsManager();
    EXPECT_FALSE(manager->saveSettings(string()));
    EXPECT_TRUE(namesIn(folder).empty());

    manager->getSettings(0, nullptr, 0)->set("winsize", string(44, '\x01'));
    unsigned int newId = 0;
    manager->getSettings(0xFFFFFFFFu, &newId, 1)->set("cols", string("\x00\x05", 2));
    manager->getSettings(0xFFFFFFFFu, &newId, 1)->set("tab", packData(2u));
    LogCapture log;
    EXPECT_TRUE(manager->saveSettings(fileName()));
    std::string first = readFile(file);
    EXPECT_EQ(record("id", id(0)) + record("winsize", std::string(44, '\x01')) + End +
                  record("cols", std::string("\x00\x05", 2)) + record("id", id(1)) + End +
                  record("id", id(2)) + record("tab", id(2)) + End,
              first);
    EXPECT_NE(std::string::npos, log.text().find("App::saveAllSettings\n"));
    EXPECT_NE(std::string::npos, log.text().find("... for " + file.string() + "\n"));
    EXPECT_NE(std::string::npos, log.text().find("settings saved\n"));

    releaseSettingsManager();
    getSettingsManager()->loadSettings(fileName());
    writeFile(file, "changed");
    // An empty name saves to the file last loaded.
    EXPECT_TRUE(getSettingsManager()->saveSettings(string()));
    EXPECT_EQ(first, readFile(file));
    EXPECT_EQ(std::vector<std::string>{"settings.cfg.zef"}, namesIn(folder));
}

TEST_F(SettingsManagerTest, SavingMakesTheMissingFolders) {
    fs::path nested = folder / "one" / "two" / "session.zef";
    LogCapture log;
    EXPECT_TRUE(getSettingsManager()->saveSettings(text(nested.string())));
    EXPECT_EQ(record("id", id(0)) + End, readFile(nested));
    EXPECT_EQ(std::vector<std::string>{"session.zef"}, namesIn(nested.parent_path()));
}

TEST_F(SettingsManagerTest, AFailedSaveKeepsTheOldFileAndLeavesNoTemporaryFile) {
    const struct {
        Step step;
        char const* logged;
    } cases[] = {
        {CreateFolder, "ERROR: could not create folder"},
        {MakeTemporary, "ERROR: could not create a temporary file"},
        {Open, "ERROR: could not open"},
        {Write, "ERROR: settings write failed"},
        {Flush, "ERROR: settings flush failed"},
        {Close, "ERROR: settings close failed"},
        {Replace, "MoveFileEx failed error=5"},
    };
    const std::string old = record("id", id(0)) + record("old", "settings") + End;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.logged);
        writeFile(file, old);
        getSettingsManager()->getSettings(0, nullptr, 0)->set("new", string(70000 / 2, 'n'));
        FailingFiles failing(c.step);
        setSettingsFiles(&failing);
        LogCapture log;
        EXPECT_FALSE(getSettingsManager()->saveSettings(fileName()));
        setSettingsFiles(nullptr);
        EXPECT_NE(std::string::npos, log.text().find(c.logged)) << log.text();
        std::string problem = getSettingsManager()->saveProblem().c_str();
        EXPECT_EQ(0u, problem.find("Could not save " + file.string() + ": ")) << problem;
        EXPECT_NE(std::string::npos, problem.find("(error 5).")) << problem;
        EXPECT_EQ(std::string::npos, log.text().find("settings saved"));
        EXPECT_EQ(old, readFile(file));
        EXPECT_EQ(std::vector<std::string>{"settings.cfg.zef"}, namesIn(folder));
    }
}

TEST_F(SettingsManagerTest, AFailedSaveAsKeepsTheCurrentFile) {
    SettingsManager* manager = getSettingsManager();
    manager->loadSettings(fileName());
    FailingFiles failing(Replace);
    setSettingsFiles(&failing);
    LogCapture quiet;
    EXPECT_FALSE(manager->saveSettings(text((folder / "other.zef").string())));
    setSettingsFiles(nullptr);
    EXPECT_EQ(fileName(), manager->getFileName()) << "the automatic save still goes there";
    EXPECT_TRUE(manager->autosaveSettings());
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(folder / "other.zef"));
}

// Files that do not read whole, and one that is there but cannot be opened:
// the load says so, the automatic save leaves the file as it is, and only
// the user's own save writes over it.
TEST_F(SettingsManagerTest, AFileThatDoesNotReadWholeIsNotSavedOverAutomatically) {
    const std::string message7 = record("a", "kept") + record("id", id(7)) + End;
    const struct {
        char const* what;
        std::string bytes;
        Step failing;
        char const* problem;
    } cases[] = {
        {"a value cut short", message7 + record("b", "long value").substr(0, 6), NoFailure,
         " is damaged"},
        {"a message without its end record", message7 + record("id", id(3)), NoFailure,
         " is damaged"},
        {"a stray byte at the end", message7 + "x", NoFailure, " is damaged"},
        {"a record that is skipped", message7 + std::string("\x02\x00\x05z", 4) + End, NoFailure,
         " is damaged"},
        {"a message without an id", message7 + record("b", "c") + End, NoFailure, " is damaged"},
        {"an id that comes twice", message7 + message7, NoFailure, " is damaged"},
        {"a file that does not open", message7, Read, " cannot be read (error 5)"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(file, c.bytes);
        FailingFiles failing(c.failing);
        setSettingsFiles(&failing);
        LogCapture log;
        SettingsManager* manager = getSettingsManager();
        manager->loadSettings(fileName());
        EXPECT_EQ(fileName() + c.problem,
                  manager->loadProblem().substr(0, file.string().size() + strlen(c.problem)));
        manager->getSettings(0, nullptr, 0)->set("new", "state");
        EXPECT_FALSE(manager->autosaveSettings());
        EXPECT_NE(std::string::npos,
                  std::string(manager->saveProblem().c_str()).find("not saved over automatically"))
            << manager->saveProblem().c_str();
        setSettingsFiles(nullptr);
        EXPECT_EQ(c.bytes, readFile(file));
        // The user's save is a choice made knowing: it writes, and the file
        // is then this copy's own.
        EXPECT_TRUE(manager->saveSettings(string()));
        EXPECT_TRUE(manager->loadProblem().empty());
        EXPECT_TRUE(manager->autosaveSettings());
        releaseSettingsManager();
    }
    // Read whole, and missing: nothing to say, and the automatic save writes.
    writeFile(file, message7);
    getSettingsManager()->loadSettings(fileName());
    EXPECT_TRUE(getSettingsManager()->loadProblem().empty());
    EXPECT_TRUE(getSettingsManager()->autosaveSettings());
    fs::remove(file);
    getSettingsManager()->loadSettings(fileName());
    EXPECT_TRUE(getSettingsManager()->loadProblem().empty());
    EXPECT_TRUE(getSettingsManager()->autosaveSettings());
    EXPECT_TRUE(fs::exists(file));
}

// A file that did not read whole is set aside under a name of its own,
// next to any set aside before, and the automatic save then writes a new
// file; where the rename fails, or the file read whole, nothing moves.
TEST_F(SettingsManagerTest, AnUnreadFileSetAsideLetsTheAutomaticSaveWrite) {
    const std::string damaged = record("a", "kept") + record("id", id(7)) + End + "x";
    const std::string earlier = "set aside before";
    const struct {
        char const* what;
        std::string bytes;
        bool earlierThere;
        Step failing;
        char const* keptAs; // empty: nothing moves
    } cases[] = {
        {"damaged", damaged, false, NoFailure, ".unreadable"},
        {"damaged, with one set aside before", damaged, true, NoFailure, ".unreadable-2"},
        {"the rename fails", damaged, false, Rename, ""},
        {"read whole", record("id", id(0)) + End, false, NoFailure, ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto const& entry : fs::directory_iterator(folder))
            fs::remove(entry.path());
        writeFile(file, c.bytes);
        if (c.earlierThere)
            writeFile(file.string() + ".unreadable", earlier);
        LogCapture log;
        SettingsManager* manager = getSettingsManager();
        manager->loadSettings(fileName());
        manager->getSettings(0, nullptr, 0)->set("new", "state");
        FailingFiles failing(c.failing);
        setSettingsFiles(&failing);
        string keptAs;
        bool setAside = manager->setAsideUnreadFile(keptAs);
        setSettingsFiles(nullptr);
        EXPECT_EQ(*c.keptAs != 0, setAside) << manager->saveProblem().c_str();
        if (!setAside) {
            EXPECT_FALSE(manager->saveProblem().empty());
            EXPECT_EQ(c.bytes, readFile(file));
            releaseSettingsManager();
            continue;
        }
        EXPECT_EQ(fileName() + c.keptAs, keptAs);
        EXPECT_EQ(c.bytes, readFile(file.string() + c.keptAs));
        if (c.earlierThere) {
            EXPECT_EQ(earlier, readFile(file.string() + ".unreadable"));
        }
        EXPECT_TRUE(manager->loadProblem().empty());
        EXPECT_EQ(fileName(), manager->getFileName());
        EXPECT_TRUE(manager->autosaveSettings()) << manager->saveProblem().c_str();
        EXPECT_NE(std::string::npos, readFile(file).find(record("new", "state")));
        releaseSettingsManager();
    }
}

// A healthy file that another program holds: the load tries it again for a
// while and reads it once it is let go; one held all along is named, never
// set aside, and never saved over automatically. A file that does not open
// for any other reason is named at once: waiting would not open it.
TEST_F(SettingsManagerTest, AHeldFileIsTriedAgainAndNeverSetAside) {
    const std::string healthy = record("router", "router-2") + record("id", id(0)) + End;
    writeFile(file, healthy);
    LogCapture log;
    {
        FailingFiles refused(Read);
        setSettingsFiles(&refused);
        SettingsManager* manager = getSettingsManager();
        manager->loadSettings(fileName());
        setSettingsFiles(nullptr);
        EXPECT_EQ(fileName() + " cannot be read (error 5)", manager->loadProblem());
        EXPECT_EQ(0u, refused.paused) << "not tried again";
        EXPECT_FALSE(manager->unreadFileIsDamaged());
        EXPECT_FALSE(manager->autosaveSettings());
        EXPECT_EQ(healthy, readFile(file));
        releaseSettingsManager();
    }
    {
        FailingFiles moment(Read);
        moment.error = FailingFiles::SHARING_VIOLATION;
        moment.heldOpens = 3;
        setSettingsFiles(&moment);
        SettingsManager* manager = getSettingsManager();
        manager->loadSettings(fileName());
        setSettingsFiles(nullptr);
        EXPECT_TRUE(manager->loadProblem().empty()) << manager->loadProblem().c_str();
        EXPECT_EQ(750u, moment.paused);
        string const* router = manager->getSettings(0, nullptr, 0)->get("router");
        ASSERT_NE(nullptr, router);
        EXPECT_STREQ("router-2", router->c_str());
        releaseSettingsManager();
    }
    FailingFiles held(Read);
    held.error = FailingFiles::SHARING_VIOLATION;
    setSettingsFiles(&held);
    SettingsManager* manager = getSettingsManager();
    manager->loadSettings(fileName());
    EXPECT_EQ(fileName() + " cannot be read (error 32), also when tried again: another program "
                           "holds it",
              manager->loadProblem());
    EXPECT_FALSE(manager->unreadFileIsDamaged());
    EXPECT_GE(held.paused, 1500u);
    EXPECT_LE(held.paused, 3000u);
    setSettingsFiles(nullptr);
    string keptAs;
    EXPECT_FALSE(manager->setAsideUnreadFile(keptAs));
    EXPECT_TRUE(keptAs.empty());
    EXPECT_FALSE(manager->saveProblem().empty());
    EXPECT_FALSE(manager->autosaveSettings());
    EXPECT_EQ(healthy, readFile(file));
    EXPECT_FALSE(fs::exists(file.string() + ".unreadable"));
    // A damaged file is the one that may be set aside.
    writeFile(file, healthy + "x");
    manager->loadSettings(fileName());
    EXPECT_TRUE(manager->unreadFileIsDamaged());
}

// Saves killed on their way left their temporary files beside the
// settings: the load removes them, but not the one another copy holds
// while it writes; a save's own leaves nothing behind. A session's folder
// is any the user chose: other writers' files and older patterns, which
// may be the user's own, stay.
TEST_F(SettingsManagerTest, LoadingRemovesTheTemporaryFilesOfKilledSaves) {
    writeFile(file, record("id", id(0)) + End);
    std::vector<std::string> kept = {"tl-32-0000abcd.tmp", "tlvx-32-0000abcd.tmp", "zef1.tmp",
                                     "zef1A2B.tmp", "zefa.tmp"};
    for (std::string const& name : kept)
        writeFile(folder / name, "theirs");
    for (char const* name : {"zef-32-0000abcd.tmp", "zef-32-00001234.tmp"})
        writeFile(folder / name, "partial");
    FileHold writing = holdFile(text((folder / "zef-32-00001234.tmp").string()));
    LogCapture log;
    getSettingsManager()->loadSettings(fileName());
    EXPECT_TRUE(getSettingsManager()->loadProblem().empty());
    EXPECT_TRUE(getSettingsManager()->saveSettings(string()));
    releaseFileHold(writing);
    kept.push_back("settings.cfg.zef");
    kept.push_back("zef-32-00001234.tmp");
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, namesIn(folder));
}

// Another copy of the program wrote the file after this one read it (or
// made it where there was none): the automatic save keeps that file and
// says so; a file that went away is written again.
TEST_F(SettingsManagerTest, TheAutomaticSaveKeepsAFileAnotherCopyWrote) {
    const std::string theirs = record("id", id(0)) + record("theirs", "1") + End;
    SettingsManager* manager = getSettingsManager();
    LogCapture quiet;
    const struct {
        char const* what;
        bool thereAtLoad;
        bool thereAtSave;
        bool written;
    } cases[] = {
        {"changed", true, true, false},
        {"made where there was none", false, true, false},
        {"removed", true, false, true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(file);
        if (c.thereAtLoad)
            writeFile(file, record("id", id(0)) + End);
        manager->loadSettings(fileName());
        fs::remove(file);
        if (c.thereAtSave)
            writeFile(file, theirs);
        manager->getSettings(0, nullptr, 0)->set("mine", "1");
        EXPECT_EQ(c.written, manager->autosaveSettings());
        if (c.written) {
            EXPECT_NE(theirs, readFile(file));
            continue;
        }
        EXPECT_EQ(theirs, readFile(file));
        EXPECT_NE(std::string::npos, std::string(manager->saveProblem().c_str())
                                         .find(" changed since it was read (another copy"))
            << manager->saveProblem().c_str();
    }
    // What this copy wrote itself is no change: the next save writes again.
    manager->loadSettings(fileName());
    EXPECT_TRUE(manager->autosaveSettings());
    manager->getSettings(0, nullptr, 0)->set("mine", "2");
    EXPECT_TRUE(manager->autosaveSettings());
    EXPECT_NE(std::string::npos, readFile(file).find(record("mine", "2")));
}

// An entry past the record's limits is left out of the file, which is
// written all the same: the save counts, the file is the current one, and
// the note names the setting with the limit. A save that fails afterwards
// has a problem and no note.
TEST_F(SettingsManagerTest, ASaveWithoutASettingTooLargeForTheFileCountsAndNamesIt) {
    SettingsManager* manager = getSettingsManager();
    IMessage* main = manager->getSettings(0, nullptr, 0);
    main->set("kept", "v");
    LogCapture log;
    main->set("big", string(MaxSettingsEntryLength, 'x'));
    EXPECT_TRUE(manager->saveSettings(fileName()));
    EXPECT_TRUE(manager->saveProblem().empty()) << manager->saveProblem().c_str();
    EXPECT_EQ(fileName() + " was saved without the setting \"big\": a setting holds at most "
                           "65534 bytes with its name, and a name at most 255.",
              manager->saveNote());
    EXPECT_EQ(record("id", id(0)) + record("kept", "v") + End, readFile(file));
    EXPECT_EQ(fileName(), manager->getFileName());
    main->set("kept", "w");
    EXPECT_TRUE(manager->autosaveSettings()) << "written again, still without it";
    EXPECT_EQ(record("id", id(0)) + record("kept", "w") + End, readFile(file));
    EXPECT_FALSE(manager->saveNote().empty());
    {
        FailingFiles failing(Replace);
        setSettingsFiles(&failing);
        EXPECT_FALSE(manager->saveSettings(string()));
        setSettingsFiles(nullptr);
    }
    EXPECT_TRUE(manager->saveNote().empty()) << "nothing was written";
    EXPECT_FALSE(manager->saveProblem().empty());
    main->set("big", string(MaxSettingsEntryLength - 3, 'x'));
    EXPECT_TRUE(manager->saveSettings(string()));
    EXPECT_TRUE(manager->saveProblem().empty()) << manager->saveProblem().c_str();
    EXPECT_TRUE(manager->saveNote().empty()) << manager->saveNote().c_str();
}

// A window stand-in: only its cast(1) answer matters to the registry.
class FakeWindow : public IBase {
public:
    void* cast(unsigned int iid) override { return iid == 1 ? this : nullptr; }
    IWindow* window() { return static_cast<IWindow*>(cast(1)); }
};

class Keeper : public IPersistent {
public:
    void restore(IMessage*) override {}
    void store(IMessage*, unsigned int) override {}
};

TEST(PersistentRegistry, RegistersOnePersistentPerWindow) {
    FakeWindow a, b;
    Keeper first, second;
    registerPersistent(&a, &first);
    registerPersistent(&b, &second);
    EXPECT_EQ(&first, getPersistent(a.window()));
    EXPECT_EQ(&second, getPersistent(b.window()));

    LogCapture log;
    unregisterPersistent(&a, &second);
    EXPECT_EQ("WARNING unregistering unregisterded persitent\n", log.text());
    EXPECT_EQ(&first, getPersistent(a.window()));
    unregisterPersistent(&a, &first);
    unregisterPersistent(&b, &second);
    EXPECT_EQ(nullptr, getPersistent(a.window()));
    EXPECT_EQ(nullptr, getPersistent(b.window()));
}

// A window kept by a static made before the first registration: it ends at
// exit after the registry would have, and must still find its entry there.
struct WindowEndedAtExit {
    FakeWindow window;
    Keeper keeper;
    ~WindowEndedAtExit() {
        if (getPersistent(window.window()) != &keeper)
            _Exit(3);
        unregisterPersistent(&window, &keeper);
    }
};

// Runs in a child of its own, where nothing was registered before.
void keepWindowUntilExit() {
    static WindowEndedAtExit kept;
    registerPersistent(&kept.window, &kept.keeper);
    exit(0);
}

TEST(PersistentRegistryDeathTest, AWindowEndedAtExitStillFindsItsEntry) {
    useRerunDeathTests();
    EXPECT_EXIT(keepWindowUntilExit(), ::testing::ExitedWithCode(0), "");
}

} // namespace
