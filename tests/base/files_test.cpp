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

TEST(TempFiles, NamesOfThisVersionAndOlderOnesAreKnown) {
    struct Case {
        char const* name;
        bool known;
    } const cases[] = {
        {"tlvx-32-7.tmp", true},        // an older version's save
        {"tlvx-32-0a1b2c3d.tmp", true}, // this one's
        {"zef-32-0a1b2c3d.tmp", true},
        {"tl-4294967295-ffffffff.tmp", true},
        {"zef1A2B.tmp", true}, // the system's temporary names of older versions
        {"zefa.tmp", true},
        {"tl00FF.tmp", true},
        {"tl1A2B3.tmp", false},
        {"zef.tmp", false},
        {"tlvx--3.tmp", false},
        {"tlvx-32-.tmp", false},
        {"tlvx-32.tmp", false},
        {"tlvx-32-3.tmp.cdb", false},
        {"tlvx-32-3x.tmp", false},
        {"tlvx-x2-3.tmp", false},
        {"TLVX-32-3.tmp", false},
        {"tlv1A2B.tmp", false},
        {"notes.tmp", false},
        {"Addresses.cdb", false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.known, isTempFileName(c.name)) << c.name;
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
    std::string sameId = "tlvx-" + std::to_string(currentProcessId()) + "-1.tmp";
    std::vector<std::string> left = {"Addresses.cdb",     sameId,        "zef1A2B.tmp",
                                     "tl-9-0123abcd.tmp", "tl1A2B3.tmp", "notes.tmp",
                                     "zef-7-00000001.tmp"};
    for (std::string const& name : left)
        touch(folder + "/" + name);
    FileHold theirs = holdFile((folder + "/zef-7-00000001.tmp").c_str());
    ASSERT_NE(NO_FILE_HOLD, theirs);

    EXPECT_EQ(3u, removeStaleTempFiles(folder.c_str()));
    std::vector<std::string> kept = {"Addresses.cdb",
                                     "notes.tmp",
                                     "tl1A2B3.tmp",
                                     mineName,
                                     std::string(second.c_str()).substr(folder.size() + 1),
                                     "zef-7-00000001.tmp"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, namesIn(folder));
    EXPECT_FALSE(removeUnheldFile(mine)) << "held while it is written";

    // Let go of, each is a leftover like any other.
    releaseFileHold(theirs);
    EXPECT_TRUE(releaseTempFile(mine));
    EXPECT_FALSE(releaseTempFile(mine));
    EXPECT_EQ(2u, removeStaleTempFiles(folder.c_str()));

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
