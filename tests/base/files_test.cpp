// The portable file services: a written file is on the disk, readable by
// another handle, before it is closed and moved over another; the
// temporary files of saves that were killed are told from those still
// being written by whether anybody holds them.
#include "base/files.h"
#include "common/test_folders.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string readAll(std::string const& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return std::string();
    std::string text;
    char buffer[256];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, got);
    fclose(f);
    return text;
}

TEST(Files, FlushToDiskLeavesNothingInTheStreamsBuffer) {
    string path = makeTempFileName();
    ASSERT_FALSE(path.empty());
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    // A buffered stream keeps small writes to itself until it is flushed.
    ASSERT_EQ(5u, fwrite("saved", 1, 5, f));
    EXPECT_EQ("", readAll(path.c_str()));
    EXPECT_TRUE(flushToDisk(f));
    EXPECT_EQ("saved", readAll(path.c_str()));
    fclose(f);
    remove(path.c_str());
}

void touch(std::string const& path) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f) << path;
    fclose(f);
}

std::vector<std::string> namesIn(std::string const& folder) {
    vector<string> names;
    listFolder(folder.c_str(), names);
    std::vector<std::string> sorted;
    for (string const& name : names)
        sorted.push_back(name.c_str());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// A clean-up removes only what this program can tell it made: its own
// full pattern with the writer's prefix. The older versions' looser
// patterns, and every name a user may give a file, are not its own.
TEST(TempFiles, OnlyTheWritersOwnFullPatternIsItsOwn) {
    struct Case {
        char const* name;
        char const* prefix;
        bool own;
    } const cases[] = {
        {"tlvx-32-0a1b2c3d.tmp", "tlvx", true},
        {"zef-32-0a1b2c3d.tmp", "zef", true},
        {"tl-4294967295-ffffffff.tmp", "tl", true},
        {"tl-0-00000000.tmp", "tl", true},
        // another writer's
        {"zef-32-0a1b2c3d.tmp", "tlvx", false},
        {"tlvx-32-0a1b2c3d.tmp", "tl", false},
        {"tl-32-0a1b2c3d.tmp", "tlvx", false},
        // older versions' patterns, which a user's file may have as well
        {"tlvx-32-7.tmp", "tlvx", false},
        {"tl-9-abc.tmp", "tl", false},
        {"zef-7-0123456789.tmp", "zef", false},
        {"zef1A2B.tmp", "zef", false},
        {"tl00FF.tmp", "tl", false},
        // a user's own
        {"tlab.tmp", "tl", false},
        {"zef1.tmp", "zef", false},
        {"tl1.tmp", "tl", false},
        {"tlbad.tmp", "tl", false},
        {"tlcafe.tmp", "tl", false},
        {"zefbeef.tmp", "zef", false},
        {"zefa.tmp", "zef", false},
        {"tlACE.tmp", "tl", false},
        {"notes.tmp", "tl", false},
        // near misses of the full pattern
        {"tlvx-32-0A1B2C3D.tmp", "tlvx", false},
        {"tlvx-032-0a1b2c3d.tmp", "tlvx", false},
        {"tlvx-4294967296-0a1b2c3d.tmp", "tlvx", false},
        {"tlvx--0a1b2c3d.tmp", "tlvx", false},
        {"tlvx-32-0a1b2c3d.TMP", "tlvx", false},
        {"tlvx-32-0a1b2c3d.tmp.cdb", "tlvx", false},
        {"tlvx-x2-0a1b2c3d.tmp", "tlvx", false},
        {"tlvx-32-0a1b2c3g.tmp", "tlvx", false},
        {"TLVX-32-0a1b2c3d.tmp", "tlvx", false},
        {"tlvx32-0a1b2c3d.tmp", "tlvx", false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.own, isOwnTempFileName(c.name, c.prefix)) << c.name << " for " << c.prefix;
}

// What the program makes is what its clean-up knows: each writer's name
// is its own, and a user's files beside them stay, whichever writer
// cleans the folder.
TEST(TempFiles, EachWritersCleanUpRemovesItsOwnLeftoversAndNothingElse) {
    std::string folder = ::testing::TempDir() + "tolvex_own_leftovers";
    makeFolder(folder.c_str());
    for (std::string const& name : namesIn(folder))
        remove((folder + "/" + name).c_str());
    std::vector<std::string> users = {"tlab.tmp",      "zef1.tmp",    "tl1.tmp",      "tlbad.tmp",
                                      "tlcafe.tmp",    "zefbeef.tmp", "zefa.tmp",     "tlACE.tmp",
                                      "tlvx-32-7.tmp", "zef1A2B.tmp", "tl-9-abc.tmp", "notes.tmp"};
    for (std::string const& name : users)
        touch(folder + "/" + name);
    for (char const* prefix : {"tlvx", "zef", "tl"}) {
        SCOPED_TRACE(prefix);
        string made = makeTempFileIn(folder.c_str(), prefix);
        ASSERT_FALSE(made.empty());
        std::string name = std::string(made.c_str()).substr(folder.size() + 1);
        EXPECT_TRUE(isOwnTempFileName(name.c_str(), prefix)) << name;
        // Killed on its way: nobody holds it any more.
        EXPECT_TRUE(releaseTempFile(made));
        EXPECT_EQ(1u, removeStaleTempFiles(folder.c_str(), prefix));
        EXPECT_EQ(users.size(), namesIn(folder).size());
    }
    std::sort(users.begin(), users.end());
    EXPECT_EQ(users, namesIn(folder));
    for (std::string const& name : namesIn(folder))
        remove((folder + "/" + name).c_str());
    removeFolder(folder.c_str());
}

// Leftovers are told by nobody holding them, not by a process id: one of an
// earlier run with this process's id goes, a file another copy holds (in a
// shared folder its id means nothing here) stays, and so do this copy's own.
TEST(TempFiles, OnlyLeftoversThatNobodyHoldsAreRemoved) {
    std::string folder = ::testing::TempDir() + "tolvex_leftovers";
    makeFolder(folder.c_str());
    for (std::string const& name : namesIn(folder))
        remove((folder + "/" + name).c_str());
    std::string target = folder + "/Addresses.cdb";
    string mine = makeTempFileBeside(target.c_str());
    string second = makeTempFileBeside(target.c_str());
    ASSERT_FALSE(mine.empty());
    ASSERT_NE(mine, second);
    std::string mineName = std::string(mine.c_str()).substr(folder.size() + 1);
    EXPECT_EQ(0u, mineName.find("tlvx-" + std::to_string(currentProcessId()) + "-")) << mineName;
    std::string sameId = "tlvx-" + std::to_string(currentProcessId()) + "-0000abcd.tmp";
    std::vector<std::string> left = {"Addresses.cdb", sameId, "tlvx-9-0123abcd.tmp", "notes.tmp",
                                     "tlvx-7-00000001.tmp"};
    for (std::string const& name : left)
        touch(folder + "/" + name);
    FileHold theirs = holdFile((folder + "/tlvx-7-00000001.tmp").c_str());
    ASSERT_NE(NO_FILE_HOLD, theirs);

    EXPECT_EQ(2u, removeStaleTempFiles(folder.c_str(), SAVE_TEMP_PREFIX));
    std::vector<std::string> kept = {"Addresses.cdb", "notes.tmp", mineName,
                                     std::string(second.c_str()).substr(folder.size() + 1),
                                     "tlvx-7-00000001.tmp"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, namesIn(folder));
    EXPECT_FALSE(removeUnheldFile(mine)) << "held while it is written";

    // Let go of, each is a leftover like any other.
    releaseFileHold(theirs);
    EXPECT_TRUE(releaseTempFile(mine));
    EXPECT_FALSE(releaseTempFile(mine));
    EXPECT_EQ(2u, removeStaleTempFiles(folder.c_str(), SAVE_TEMP_PREFIX));

    // A held file is written through a stream of its own and moves over its
    // target; a move that fails leaves it held.
    FILE* f = fopen(second.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    ASSERT_EQ(5u, fwrite("saved", 1, 5, f));
    fclose(f);
    EXPECT_FALSE(replaceFile(second, (folder + "/no such folder/x").c_str()));
    EXPECT_FALSE(removeUnheldFile(second));
    EXPECT_TRUE(replaceFile(second, target.c_str()));
    EXPECT_EQ("saved", readAll(target));
    string third = makeTempFileBeside(target.c_str());
    removeTempFile(third);
    for (std::string const& name : namesIn(folder))
        remove((folder + "/" + name).c_str());
    removeFolder(folder.c_str());
}

} // namespace
