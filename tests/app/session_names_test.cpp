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
        {"a*b?c", "", "C:\\s\\a.b.c.zef"},
        {"q\"<|>x", "", "C:\\s\\q....x.zef"},
        {"t\x01u\x80v\xffw", "", "C:\\s\\t.u.v.w.zef"},
        {"C:", "", "C:\\s\\C%.zef"}, // too short for a drive
        {"dir/name:1", "", "dir/name%1.zef"},
        {"router1", "", "C:\\s\\router1.zef"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(string(c.path), sessionFilePath("C:\\s", c.name, c.own)) << c.name;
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
