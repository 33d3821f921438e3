// The portable file services: a written file is on the disk, readable by
// another handle, before it is closed and moved over another.
#include "base/files.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>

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

} // namespace
