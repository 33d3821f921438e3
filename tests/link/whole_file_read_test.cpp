// Reading a whole file into memory: every byte of files that end before, on
// and after the boundaries where the buffer grows, and the missing file
// told from a present one.
#include "link_test_util.h"

#include "link/address_book_file.h"

#include <gtest/gtest.h>

#include <stdio.h>

namespace {

using linktest::tempPath;

TEST(WholeFileRead, KeepsEveryByteWhereverTheFileEnds) {
    std::string path = tempPath("tolvex_whole_file.bin");
    for (unsigned int size : {0u, 1u, 16383u, 16384u, 16385u, 49153u, 1048577u}) {
        std::vector<unsigned char> written(size);
        for (unsigned int i = 0; i < size; ++i)
            written[i] = static_cast<unsigned char>(i * 7 + i / 251);
        linktest::writeFile(path, written);
        vector<unsigned char> bytes;
        bytes.push_back(9); // what the buffer held before goes
        ASSERT_EQ(FILE_READ, readWholeFile(path.c_str(), bytes)) << size;
        EXPECT_EQ(written, std::vector<unsigned char>(bytes.begin(), bytes.end())) << size;
    }
    remove(path.c_str());
    vector<unsigned char> none;
    EXPECT_EQ(FILE_MISSING, readWholeFile(path.c_str(), none));
}

} // namespace
