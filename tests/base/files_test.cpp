// The portable file services: a written file is on the disk, readable by
// another handle, before it is closed and moved over another; the
// temporary files of saves that were killed are told from those of copies
// still running.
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

// A process id that no process has now.
unsigned int endedProcessId() {
    unsigned int id = 0x7ffffff0u;
    while (processRunning(id))
        id -= 4;
    return id;
}

void touch(std::string const& path) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f) << path;
    fclose(f);
}

TEST(Files, TemporaryNamesTellTheCopyThatMadeThem) {
    unsigned int ended = endedProcessId();
    struct Case {
        std::string name;
        bool stale;
    };
    std::string own = std::to_string(currentProcessId());
    std::string gone = std::to_string(ended);
    Case const cases[] = {
        {tempFileNameOf(ended, 0).c_str(), true},
        {"tlvx-" + gone + "-4294967295.tmp", true},
        {tempFileNameOf(currentProcessId(), 3).c_str(), false}, // this copy's own
        {"tlvx--3.tmp", false},
        {"tlvx-" + gone + "-.tmp", false},
        {"tlvx-" + gone + ".tmp", false},
        {"tlvx-" + gone + "-3.tmp.cdb", false},
        {"tlvx-" + gone + "-3x.tmp", false},
        {"tlvx-99999999999-3.tmp", false}, // past 32 bits
        {"TLVX-" + gone + "-3.tmp", false},
        {"tlv1A2B.tmp", false},
        {"Addresses.cdb", false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.stale, isStaleTempFileName(c.name.c_str())) << c.name;
}

TEST(Files, StaleTemporaryFilesOfEndedCopiesAreRemoved) {
    std::string folder = ::testing::TempDir() + "tolvex_stale";
    makeFolder(folder.c_str());
    string made = makeTempFileBeside((folder + "/Addresses.cdb").c_str());
    ASSERT_FALSE(made.empty());
    std::string ownName = std::string(made.c_str()).substr(folder.size() + 1);
    EXPECT_EQ(0u, ownName.find("tlvx-" + std::to_string(currentProcessId()) + "-")) << ownName;
    unsigned int ended = endedProcessId();
    std::vector<std::string> kept = {ownName, "Addresses.cdb", "tlv1A2B.tmp", "notes.tmp"};
    for (std::string const& name : kept)
        touch(folder + "/" + name);
    touch(folder + "/" + tempFileNameOf(ended, 0).c_str());
    touch(folder + "/" + tempFileNameOf(ended, 7).c_str());

    EXPECT_EQ(2u, removeStaleTempFiles(folder.c_str()));
    vector<string> names;
    ASSERT_TRUE(listFolder(folder.c_str(), names));
    std::vector<std::string> left;
    for (string const& name : names)
        left.push_back(name.c_str());
    std::sort(left.begin(), left.end());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, left);
    for (std::string const& name : kept)
        remove((folder + "/" + name).c_str());
    removeFolder(folder.c_str());
}

} // namespace
