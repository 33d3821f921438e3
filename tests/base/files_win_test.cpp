// The platform's file services: temporary files, folder listings and
// replacing a file by another.
#include <windows.h>

#include "base/files.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(ShellFiles, TemporaryFilesAreNewEmptyAndDistinct) {
    // Each call is expected to create its own empty file, so both files are deleted at the end.
    string first = makeTempFileName();
    string second = makeTempFileName();
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second);
    std::string name(first.c_str());
    // The generated name carries the text tlv somewhere in it.
    EXPECT_NE(std::string::npos, name.find("tlv")) << name;
    WIN32_FILE_ATTRIBUTE_DATA data;
    // The file already exists after the call and holds no bytes.
    ASSERT_TRUE(GetFileAttributesExA(first.c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(0u, data.nFileSizeLow);
    DeleteFileA(first.c_str());
    DeleteFileA(second.c_str());
}

TEST(ShellFiles, FolderListingLeavesOutTheDotEntries) {
    string file = makeTempFileName();
    std::string path(file.c_str());
    // The folder is everything before the last backslash, and the leaf is the name after it.
    std::string folder = path.substr(0, path.find_last_of('\\'));
    std::string leaf = path.substr(path.find_last_of('\\') + 1);
    vector<string> names;
    // A name placed in the vector beforehand must stay first, which shows that listFolder adds to
    // the vector rather than replacing it.
    names.push_back("kept");
    ASSERT_TRUE(listFolder(folder.c_str(), names));
    std::vector<std::string> listed;
    for (string const& n : names)
        listed.push_back(n.c_str());
    EXPECT_EQ("kept", listed[0]);
    EXPECT_NE(listed.end(), std::find(listed.begin(), listed.end(), leaf));
    EXPECT_EQ(listed.end(), std::find(listed.begin(), listed.end(), "."));
    EXPECT_EQ(listed.end(), std::find(listed.begin(), listed.end(), ".."));
    DeleteFileA(file.c_str());

    vector<string> none;
    // A folder that can't be listed makes the call return false and leaves the vector empty.
    EXPECT_FALSE(listFolder("Z:\\no\\such\\folder\\here", none));
    EXPECT_TRUE(none.empty());
}

TEST(ShellFiles, ReplacingMovesTheNewFileOverTheOld) {
    string from = makeTempFileName();
    // The target is also created by makeTempFileName, so replaceFile has to overwrite a file that
    // exists.
    string to = makeTempFileName();
    FILE* f = fopen(from.c_str(), "wb");
    ASSERT_TRUE(f);
    fputs("new", f);
    fclose(f);
    ASSERT_TRUE(replaceFile(from, to));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(from.c_str()));
    f = fopen(to.c_str(), "rb");
    ASSERT_TRUE(f);
    // The buffer is zero-filled and read one byte short of its size, so the text stays terminated.
    char text[8] = {0};
    fread(text, 1, sizeof text - 1, f);
    fclose(f);
    EXPECT_STREQ("new", text);
    // The source was moved away, so a second replace must fail.
    EXPECT_FALSE(replaceFile(from, to)) << "nothing left to move";
    DeleteFileA(to.c_str());
}

} // namespace
