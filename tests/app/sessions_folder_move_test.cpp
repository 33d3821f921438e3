// Moving the sessions folder over a file system in memory that fails where a
// case asks: wherever a step fails, the folder the program goes on with
// holds the sessions, the record names no folder they are not in, and the
// failure is named.
#include "app/sessions_folder_move.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

// Copies the project's string into a std::string by data and size, so paths can key the std::map
// and std::set below and be compared with EXPECT_EQ.
std::string std_(string const& s) {
    return std::string(s.data(), s.size());
}

// A file system held in memory: folders maps each folder path to the set of names in it. The sets
// and flags after it make single steps fail where a case asks, and record stands for the one
// record file.
class MemoryFolders : public ISessionFolderFiles {
public:
    // plainFiles is checked first, so a path listed there is a file even if folders also holds it.
    // A path in neither set is missing.
    SessionPathKind kindOf(string const& path) override {
        if (plainFiles.count(std_(path)))
            return SESSION_PATH_OTHER;
        return folders.count(std_(path)) ? SESSION_PATH_FOLDER : SESSION_PATH_MISSING;
    }
    // An unlistable folder fails before anything is appended. Because operator[] makes an empty
    // entry, listing a folder never made succeeds with no names.
    bool list(string const& folder, vector<string>& names) override {
        if (unlistable.count(std_(folder)))
            return false;
        for (std::string const& name : folders[std_(folder)])
            names.push_back(name.c_str());
        return true;
    }
    // Both operator[] calls create their folders if absent. The move fails, leaving both sets
    // unchanged, when the source is stuck, the name is not in it, or the target already holds that
    // name; the last gives the "same name in the way" case.
    bool move(string const& from, string const& to, string const& name) override {
        std::set<std::string>& source = folders[std_(from)];
        std::set<std::string>& target = folders[std_(to)];
        if (stuckIn.count(std_(from)) || !source.count(std_(name)) || target.count(std_(name)))
            return false;
        source.erase(std_(name));
        target.insert(std_(name));
        return true;
    }
    // A path that is a file or unmakable gets no entry. Otherwise operator[] makes an empty
    // folder, or keeps an existing one's names.
    void makeFolder(string const& folder) override {
        if (!plainFiles.count(std_(folder)) && !unmakable.count(std_(folder)))
            folders[std_(folder)];
    }
    // An unwritable record leaves record and recordState as they were, which is what lets the
    // tests see that nothing was written over an unreadable record.
    bool writeRecord(string const& folder) override {
        if (!recordWritable)
            return false;
        record = std_(folder);
        recordState = SESSION_RECORD_READ;
        return true;
    }
    // Hands back whatever record holds whatever the state, so a caller must judge the text by the
    // returned state.
    SessionRecordRead readRecord(string& folder) override {
        folder = record.c_str();
        return recordState;
    }

    std::map<std::string, std::set<std::string>> folders;
    std::set<std::string> unlistable;
    // Paths that are files, and folders that cannot be made.
    std::set<std::string> plainFiles;
    std::set<std::string> unmakable;
    // Folders no file can be moved out of.
    std::set<std::string> stuckIn;
    bool recordWritable = true;
    std::string record;
    // Starts MISSING, so a test that finds it still MISSING knows writeRecord never succeeded.
    SessionRecordRead recordState = SESSION_RECORD_MISSING;
};

typedef std::set<std::string> Names;

// Every case starts with O holding a.zef, B.ZEF, settings.cfg.zef and x.txt. In "every file moves"
// only a.zef and B.ZEF reach N, so only .zef names other than the settings move, whatever their
// case.
TEST(SessionsFolderMove, TheFolderInUseAlwaysHoldsTheSessions) {
    struct Case {
        char const* what;
        Names inNew;     // before the move
        bool unlistable; // the old folder
        bool recordWritable;
        bool stuckInNew;    // nothing moves back
        char const* folder; // the folder in use afterwards
        Names oldAfter;
        Names newAfter;
        char const* problem; // a part of the message, or "" for none
    } const cases[] = {
        {"every file moves",
         {},
         false,
         true,
         false,
         "N",
         {"settings.cfg.zef", "x.txt"},
         {"a.zef", "B.ZEF"},
         ""},
        {"a file of the same name in the way",
         {"a.zef"},
         false,
         true,
         false,
         "O",
         {"a.zef", "B.ZEF", "settings.cfg.zef", "x.txt"},
         {"a.zef"},
         "not moved"},
        {"the old folder cannot be listed",
         {},
         true,
         true,
         false,
         "O",
         {"a.zef", "B.ZEF", "settings.cfg.zef", "x.txt"},
         {},
         "could not be read"},
        {"the record cannot be written",
         {},
         false,
         false,
         false,
         "O",
         {"a.zef", "B.ZEF", "settings.cfg.zef", "x.txt"},
         {},
         "could not be recorded"},
        {"the record fails and nothing moves back",
         {},
         false,
         false,
         true,
         "O",
         {"settings.cfg.zef", "x.txt"},
         {"a.zef", "B.ZEF"},
         "could not be moved back and are in N"},
        {"a clash and nothing moves back",
         {"a.zef"},
         false,
         true,
         true,
         "O",
         {"a.zef", "settings.cfg.zef", "x.txt"},
         {"a.zef", "B.ZEF"},
         "are in N: B.ZEF"},
    };
    for (Case const& c : cases) {
        MemoryFolders files;
        files.folders["O"] = {"a.zef", "B.ZEF", "settings.cfg.zef", "x.txt"};
        files.folders["N"] = c.inNew;
        if (c.unlistable)
            files.unlistable.insert("O");
        // Every move out of N then fails, so files already moved cannot be brought back to O, and
        // the message has to say they are in N.
        if (c.stuckInNew)
            files.stuckIn.insert("N");
        files.recordWritable = c.recordWritable;
        files.record = "O";
        files.recordState = SESSION_RECORD_READ;
        SessionsFolderChange change = relocateSessions(files, "O", "N");
        EXPECT_EQ(c.folder, std_(change.folder)) << c.what;
        EXPECT_EQ(c.folder, files.record) << c.what << ": the record names the folder in use";
        EXPECT_EQ(c.oldAfter, files.folders["O"]) << c.what;
        EXPECT_EQ(c.newAfter, files.folders["N"]) << c.what;
        if (*c.problem) {
            EXPECT_NE(std::string::npos, std_(change.problem).find(c.problem))
                << c.what << ": " << std_(change.problem);
        } else {
            EXPECT_EQ("", std_(change.problem)) << c.what;
        }
    }
}

// A target that is a file, or a folder that cannot be made: the message
// says so, instead of blaming files of the same name.
TEST(SessionsFolderMove, ATargetThatIsNoFolderMovesNothingAndSaysWhy) {
    const struct {
        bool isFile;
        char const* problem;
    } cases[] = {
        {true, "N is a file, not a folder, so no session file was moved."},
        {false, "The folder N could not be made, so no session file was moved."},
    };
    for (auto const& c : cases) {
        MemoryFolders files;
        files.folders["O"] = {"a.zef"};
        (c.isFile ? files.plainFiles : files.unmakable).insert("N");
        // Both failures are found before any file or record is touched, so O keeps a.zef and the
        // record stays MISSING.
        SessionsFolderChange change = relocateSessions(files, "O", "N");
        EXPECT_EQ("O", std_(change.folder));
        EXPECT_EQ(Names{"a.zef"}, files.folders["O"]);
        EXPECT_EQ(c.problem, std_(change.problem));
        EXPECT_EQ(SESSION_RECORD_MISSING, files.recordState);
    }
}

TEST(SessionsFolderMove, AFolderTheRecordCannotHoldMovesNothing) {
    // A leading or trailing space, a line break, one character over SESSIONS_FOLDER_LIMIT, or an
    // empty name: each is refused before any move or record write.
    for (std::string folder : {std::string(" N"), std::string("N "), std::string("N\r\nX"),
                               std::string(SESSIONS_FOLDER_LIMIT + 1, 'n'), std::string()}) {
        MemoryFolders files;
        files.folders["O"] = {"a.zef"};
        SessionsFolderChange change = relocateSessions(files, "O", folder.c_str());
        EXPECT_EQ("O", std_(change.folder));
        EXPECT_EQ(Names{"a.zef"}, files.folders["O"]);
        EXPECT_FALSE(change.problem.empty());
        EXPECT_EQ(SESSION_RECORD_MISSING, files.recordState);
    }
}

// The data folder C:\d holds old.zef and the settings file; its sessions folder is C:\d\sessions.
// A recorded folder is used as it stands. A missing or empty record moves old.zef and records the
// new folder. An unwritable record keeps C:\d in use. An unreadable one uses C:\d\sessions but
// moves nothing.
TEST(SessionsFolderMove, FirstStartMovesTheDataFoldersSessionsOnlyWhenItCanRecordThem) {
    struct Case {
        char const* what;
        SessionRecordRead state;
        char const* recorded;
        bool recordWritable;
        char const* folder;
        Names dataAfter;
        Names sessionsAfter;
        bool problem;
    } const cases[] = {
        {"a recorded folder",
         SESSION_RECORD_READ,
         "D:\\elsewhere",
         true,
         "D:\\elsewhere",
         {"old.zef", "settings.cfg.zef"},
         {},
         false},
        {"no record: the first start",
         SESSION_RECORD_MISSING,
         "",
         true,
         "C:\\d\\sessions",
         {"settings.cfg.zef"},
         {"old.zef"},
         false},
        {"an empty record",
         SESSION_RECORD_READ,
         "",
         true,
         "C:\\d\\sessions",
         {"settings.cfg.zef"},
         {"old.zef"},
         false},
        {"no record and none can be written",
         SESSION_RECORD_MISSING,
         "",
         false,
         "C:\\d",
         {"old.zef", "settings.cfg.zef"},
         {},
         true},
        // It may name the folder the sessions were moved to: it stays.
        {"a record that cannot be read",
         SESSION_RECORD_UNREADABLE,
         "",
         true,
         "C:\\d\\sessions",
         {"old.zef", "settings.cfg.zef"},
         {},
         true},
    };
    for (Case const& c : cases) {
        MemoryFolders files;
        files.folders["C:\\d"] = {"old.zef", "settings.cfg.zef"};
        files.recordState = c.state;
        files.record = c.recorded;
        files.recordWritable = c.recordWritable;
        SessionsFolderChange change = sessionsFolderAtStart(files, "C:\\d");
        EXPECT_EQ(c.folder, std_(change.folder)) << c.what;
        EXPECT_EQ(c.dataAfter, files.folders["C:\\d"]) << c.what;
        // operator[] yields an empty set for a folder never made, so an expected {} holds whether
        // the sessions folder was made empty or not made at all.
        EXPECT_EQ(c.sessionsAfter, files.folders["C:\\d\\sessions"]) << c.what;
        EXPECT_EQ(c.problem, !change.problem.empty()) << c.what;
        if (c.state == SESSION_RECORD_UNREADABLE) {
            EXPECT_EQ(SESSION_RECORD_UNREADABLE, files.recordState) << "nothing written over it";
        }
    }
    // With an empty data folder there is no sessions folder either, rather than one beside
    // wherever the program started.
    MemoryFolders none;
    EXPECT_EQ("", std_(sessionsFolderAtStart(none, "").folder));
}

// The names left behind are joined in the order given, separated by ", ", in a single message that
// also says they were not moved.
TEST(SessionsFolderMove, OneMessageNamesEveryFileLeftBehind) {
    vector<string> left;
    left.push_back("router%1.zef");
    left.push_back("lab.zef");
    std::string text = std_(sessionFilesLeftText(left));
    EXPECT_NE(std::string::npos, text.find("router%1.zef, lab.zef")) << text;
    EXPECT_NE(std::string::npos, text.find("not moved")) << text;
}

} // namespace
