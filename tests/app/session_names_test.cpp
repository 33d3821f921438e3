// Session names to files, and browsed files back to names.
#include "app/session_names.h"

#include <gtest/gtest.h>

namespace {

TEST(SessionNames, FilePathRules) {
    struct {
        char const* name;
        char const* own;
        char const* path;
    } const cases[] = {
        {"<none>", "r1", ""},
        {"<own>", "fe80::1", "C:\\s\\fe80%%1.zef"},
        {"C:\\work\\lab", "", "C:\\work\\lab.zef"},
        {"c:/work/lab", "", "c:/work/lab.zef"},
        {"a*b?c", "", "C:\\s\\a.b.c.zef"},
        {"q\"<|>x", "", "C:\\s\\q....x.zef"},
        {"t\x01u\x80v\xffw", "", "C:\\s\\t.u.v.w.zef"},
        {"C:", "", "C:\\s\\C%.zef"}, // too short for a drive
        {"router1", "", "C:\\s\\router1.zef"},
        // A name with a folder but no drive lies in the sessions folder.
        {"dir/name:1", "", "C:\\s\\dir\\name%1.zef"},
        {"sub\\r2", "", "C:\\s\\sub\\r2.zef"},
        {"<own>", "10.0.0.1/24", "C:\\s\\10.0.0.1\\24.zef"},
        {"ab:stream", "", "C:\\s\\ab%stream.zef"}, // never an alternate stream
        {"C:\\x\\a:stream", "", "C:\\x\\a%stream.zef"},
        // A file on a network share, as Browse... gives it, keeps its place.
        {"\\\\server\\share\\lab", "", "\\\\server\\share\\lab.zef"},
        {"//server/share/sub/lab", "", "//server/share/sub/lab.zef"},
        {"console", "", "C:\\s\\console.zef"},
        {"com10", "", "C:\\s\\com10.zef"},
    };
    for (auto const& c : cases) {
        SessionFile file = sessionFilePath("C:\\s", c.name, c.own);
        EXPECT_EQ(string(c.path), file.path) << c.name;
        EXPECT_EQ(string(), file.refusal) << c.name;
    }
}

// A name that is not a full path stays in the sessions folder:
// one that would leave it, or names a device, is refused with words that
// say why, and gives no file.
TEST(SessionNames, NamesThatWouldLeaveTheFolderAreRefused) {
    struct {
        char const* name;
        char const* own;
        char const* why;
    } const cases[] = {
        {"..\\..\\..\\..\\evilsess", "", "would leave the sessions folder"},
        {"../evilsess", "", "would leave the sessions folder"},
        {"sub\\..\\..\\evilsess", "", "would leave the sessions folder"},
        {"..", "", "would leave the sessions folder"},
        {"sub\\. .\\x", "", "would leave the sessions folder"},
        {"<own>", "..\\x", "would leave the sessions folder"},
        {"C:evilsess", "", "names a drive without its folder"},
        {"C:..\\evilsess", "", "names a drive without its folder"},
        {"a:stream", "", "names a drive without its folder"},
        {"\\evilsess", "", "starts at a root or on a server"},
        {"/evilsess", "", "starts at a root or on a server"},
        {"\\\\server\\evilsess", "", "starts at a root or on a server"}, // no share
        {"\\\\server\\share\\..\\evilsess", "", "starts at a root or on a server"},
        {"\\\\server\\\\share\\evilsess", "", "starts at a root or on a server"},
        {"\\\\\\server\\share\\evilsess", "", "starts at a root or on a server"},
        {"\\\\server\\share\\con", "", "names the device con"},
        {"\\\\?\\C:\\evilsess", "", "starts at a root or on a server"},
        {"\\\\.\\pipe\\evilsess", "", "starts at a root or on a server"},
        {"con", "", "names the device con"},
        {"NUL.txt", "", "names the device NUL.txt"},
        {"sub\\aux ", "", "names the device aux "},
        {"com1", "", "names the device com1"},
        {"LPT9", "", "names the device LPT9"},
        {"conout$", "", "names the device conout$"},
        {"C:\\work\\prn", "", "names the device prn"},
    };
    for (auto const& c : cases) {
        SessionFile file = sessionFilePath("C:\\s", c.name, c.own);
        EXPECT_EQ(string(), file.path) << c.name;
        EXPECT_NE(string::npos, file.refusal.find(c.why)) << c.name << ": " << file.refusal.c_str();
    }
    // Without a sessions folder (no data folder) a name in it has no file,
    // never one beside wherever the program started; a full path still
    // has its own.
    EXPECT_EQ(string(), sessionFilePath("", "router1", "").path);
    EXPECT_EQ(string(), sessionFilePath("", "router1", "").refusal);
    EXPECT_NE(string(), sessionFilePath("", "..\\router1", "").refusal);
    EXPECT_EQ(string("C:\\work\\lab.zef"), sessionFilePath("", "C:\\work\\lab", "").path);
}

// A request hands over the file itself: a full path, as the connect window
// makes it, or none.
TEST(SessionNames, AHandedSessionFileIsAFullPath) {
    struct {
        char const* path;
        bool taken;
    } const cases[] = {
        {"", true},
        {"C:\\s\\router1.zef", true},
        {"D:\\work\\..\\lab.zef", true}, // a full path the user gave
        {"evilsess.zef", false},
        {"..\\..\\evilsess.zef", false},
        {"C:evilsess.zef", false},
        {"\\\\server\\share\\s.zef", true},
        {"\\\\server\\s.zef", false},
        {"\\\\?\\C:\\s.zef", false},
        {"\\s.zef", false},
        {"C:\\s\\a.zef:stream", false},
        {"C:\\s\\a\x01.zef", false},
        {"C:\\s\\con.zef", false},
        // Superscript port digits name devices too, as one byte or two.
        {"C:\\s\\COM\xB9.zef", false},
        {"C:\\s\\lpt\xC2\xB2.zef", false},
        {"C:\\s\\COM10.zef", true},
    };
    for (auto const& c : cases) {
        string refusal;
        string path = handedSessionFile(c.path, refusal);
        EXPECT_EQ(c.taken ? string(c.path) : string(), path) << c.path;
        EXPECT_EQ(c.taken, refusal.empty()) << c.path << ": " << refusal.c_str();
    }
}

TEST(SessionNames, BrowsedFileToName) {
    struct {
        char const* path;
        char const* name;
    } const cases[] = {
        {"C:\\s\\router1.zef", "router1"},
        {"C:\\s\\sub\\r2.ZeF", "sub\\r2"},
        {"D:\\other\\r3.zef", "D:\\other\\r3"},
        {"C:\\s2\\r4.zef", "C:\\s2\\r4"}, // only inside the folder is cut
        {"C:\\s\\keep.txt", "keep.txt"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(string(c.name), browsedSessionName(c.path, "C:\\s")) << c.path;
}

TEST(SessionNames, SessionFilesAreZefButNotTheSettings) {
    EXPECT_TRUE(isSessionFileName("old.zef"));
    EXPECT_TRUE(isSessionFileName("OLD.ZEF"));
    EXPECT_FALSE(isSessionFileName("settings.cfg.zef"));
    EXPECT_FALSE(isSessionFileName("zef"));
    EXPECT_FALSE(isSessionFileName("old.zef.bak"));
}

} // namespace
