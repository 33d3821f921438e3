// The rules of file transfers apart from the windows: which device names
// may become local names, how a file of a fixed size is cut into pieces,
// the rate sample, the progress texts and where a short download goes.
#include "app/descriptor_cache.h"
#include "app/file_transfer_progress.h"
#include "app/local_names.h"
#include "app/short_download.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    char const* name;
    LocalNameFault fault;
};

TEST(LocalNames, RuleTakesOnlySingleSafeComponents) {
    NameCase const cases[] = {
        {"a.txt", LOCAL_NAME_OK},
        {"backup-2024.rsc", LOCAL_NAME_OK},
        {".hidden", LOCAL_NAME_OK},
        {"CONSOLE", LOCAL_NAME_OK},
        {"lpt10", LOCAL_NAME_OK},
        {"COM\xB4", LOCAL_NAME_OK},         // an acute accent is no digit
        {"COM\xC2\xBC.txt", LOCAL_NAME_OK}, // nor is a quarter
        {"LPT\xB9\x31", LOCAL_NAME_OK},     // a digit after the superscript
        {"LPT\xC3\xB9", LOCAL_NAME_OK},
        {"nul_x", LOCAL_NAME_OK},
        {"", LOCAL_NAME_EMPTY},
        {".", LOCAL_NAME_DOTS},
        {"..", LOCAL_NAME_DOTS},
        {"a/b", LOCAL_NAME_BAD_CHARACTER},
        {"..\\evil", LOCAL_NAME_BAD_CHARACTER},
        {"C:x", LOCAL_NAME_BAD_CHARACTER},
        {"a<b", LOCAL_NAME_BAD_CHARACTER},
        {"a>b", LOCAL_NAME_BAD_CHARACTER},
        {"a\"b", LOCAL_NAME_BAD_CHARACTER},
        {"a|b", LOCAL_NAME_BAD_CHARACTER},
        {"a?b", LOCAL_NAME_BAD_CHARACTER},
        {"a*b", LOCAL_NAME_BAD_CHARACTER},
        {"tab\there", LOCAL_NAME_BAD_CHARACTER},
        {"x.", LOCAL_NAME_BAD_END},
        {"x ", LOCAL_NAME_BAD_END},
        {"...", LOCAL_NAME_BAD_END},
        {"CON", LOCAL_NAME_RESERVED},
        {"con", LOCAL_NAME_RESERVED},
        {"nul.txt", LOCAL_NAME_RESERVED},
        {"Aux.tar.gz", LOCAL_NAME_RESERVED},
        {"prn", LOCAL_NAME_RESERVED},
        {"COM1", LOCAL_NAME_RESERVED},
        {"com9.log", LOCAL_NAME_RESERVED},
        {"LPT5", LOCAL_NAME_RESERVED},
        {"com0", LOCAL_NAME_RESERVED},
        {"LPT0.txt", LOCAL_NAME_RESERVED},
        // Superscript one, two, three: the ANSI byte and the UTF-8 pair.
        {"COM\xB9", LOCAL_NAME_RESERVED},
        {"com\xB2.log", LOCAL_NAME_RESERVED},
        {"LPT\xB3", LOCAL_NAME_RESERVED},
        {"COM\xC2\xB9", LOCAL_NAME_RESERVED},
        {"lpt\xC2\xB2 .txt", LOCAL_NAME_RESERVED},
        {"LPT\xC2\xB3.tar.gz", LOCAL_NAME_RESERVED},
        // Windows drops the blanks before the extension: still the device.
        {"NUL .txt", LOCAL_NAME_RESERVED},
        {"COM1 .log", LOCAL_NAME_RESERVED},
        {"aux  ..x", LOCAL_NAME_RESERVED},
        {"CONIN$", LOCAL_NAME_RESERVED},
        {"conout$.txt", LOCAL_NAME_RESERVED},
    };
    for (NameCase const& c : cases) {
        EXPECT_EQ(c.fault, checkLocalName(c.name)) << '"' << c.name << '"';
        // The descriptor cache takes no name a download refuses as a device.
        if (c.fault == LOCAL_NAME_RESERVED) {
            EXPECT_FALSE(isSafeFileName(c.name)) << '"' << c.name << '"';
        }
    }
}

TEST(LocalNames, ByteBelowBlankAnywhereIsRefused) {
    for (unsigned int c = 1; c < 0x20; ++c) {
        char name[4] = {'a', static_cast<char>(c), 'b', 0};
        EXPECT_EQ(LOCAL_NAME_BAD_CHARACTER, checkLocalName(name)) << c;
    }
    EXPECT_EQ(LOCAL_NAME_BAD_CHARACTER, checkLocalName(string("a\0b", 3)));
}

TEST(LocalNames, PathStaysInFolderAndUnderLimit) {
    string path = "unchanged";
    EXPECT_EQ(LOCAL_NAME_OK, buildLocalPath("C:\\dl", "a.txt", path));
    EXPECT_STREQ("C:\\dl\\a.txt", path.c_str());

    path = "unchanged";
    EXPECT_EQ(LOCAL_NAME_DOTS, buildLocalPath("C:\\dl", "..", path));
    EXPECT_STREQ("unchanged", path.c_str());

    string folder(250, 'f');
    EXPECT_EQ(LOCAL_NAME_OK, buildLocalPath(folder, string(LOCAL_PATH_LIMIT - 251, 'n'), path));
    EXPECT_EQ(LOCAL_PATH_LIMIT, path.length());
    EXPECT_EQ(LOCAL_NAME_TOO_LONG,
              buildLocalPath(folder, string(LOCAL_PATH_LIMIT - 250, 'n'), path));
    EXPECT_EQ(LOCAL_NAME_TOO_LONG, buildLocalPath("C:\\dl", string(300, 'x'), path));
}

// The pieces of a file of the size seen at preparation, fed with the byte
// counts a reader returns.
std::vector<unsigned int> pieces(unsigned int size) {
    PieceCursor cursor(size);
    std::vector<unsigned int> out;
    while (!cursor.done()) {
        unsigned int n = cursor.wanted();
        EXPECT_TRUE(cursor.take(n));
        EXPECT_EQ(cursor.done(), cursor.reachedEnd());
        out.push_back(n);
        if (out.size() > 100)
            break;
    }
    return out;
}

TEST(PieceCursor, CutsFileIntoPiecesEndedByTheLastOne) {
    EXPECT_EQ((std::vector<unsigned int>{32168, 32168, 32168, 3496}), pieces(100000));
    EXPECT_EQ((std::vector<unsigned int>{0}), pieces(0));
    EXPECT_EQ((std::vector<unsigned int>{32168}), pieces(32168));
    EXPECT_EQ((std::vector<unsigned int>{32168, 1}), pieces(32169));
}

TEST(PieceCursor, ShrunkFileEndsTransferAndGrownFileSendsSizeSeen) {
    // Shrunk: the reader gives fewer bytes than the piece needs.
    PieceCursor shrunk(100000);
    ASSERT_TRUE(shrunk.take(FILE_PIECE_SIZE));
    EXPECT_FALSE(shrunk.take(100));
    EXPECT_FALSE(shrunk.take(0));
    EXPECT_FALSE(shrunk.done());
    EXPECT_EQ(FILE_PIECE_SIZE, shrunk.offset());

    // Grown: the cursor never asks past the size it was given.
    PieceCursor grown(10);
    EXPECT_EQ(10u, grown.wanted());
    EXPECT_FALSE(grown.take(20));
    ASSERT_TRUE(grown.take(10));
    EXPECT_TRUE(grown.done());
    EXPECT_EQ(0u, grown.wanted());
}

TEST(RateSample, SamplesOnlyAfterHalfASecond) {
    RateSample rate;
    rate.restart(1000);
    rate.update(1500, 50000);
    EXPECT_EQ(0u, rate.rate);
    rate.update(2000, 100000);
    EXPECT_EQ(100000u, rate.rate);
    EXPECT_EQ(2000u, rate.time);
    EXPECT_EQ(100000u, rate.bytes);
    rate.update(4000, 100000);
    EXPECT_EQ(0u, rate.rate);
}

TEST(ProgressText, ShortensNamesAndShowsRateOnlyWhenKnown) {
    EXPECT_STREQ("exactly16chars.x", shortenName("exactly16chars.x").c_str());
    EXPECT_STREQ("flash/dir/twenty...", shortenName("flash/dir/twenty.rsc").c_str());
    EXPECT_STREQ("Uploading a.txt (100 B of 97.7 KiB)",
                 progressText(true, "a.txt", 100, 100000, 0).c_str());
    EXPECT_STREQ("Downloading flash/dir/twenty... (5.0 MiB of 10.0 MiB at 2.50 Mb)",
                 progressText(false, "flash/dir/twenty.rsc", 5 << 20, 10 << 20, 2621440).c_str());
}

// A short file never takes the place of a file the user had; a whole one,
// a short one with no file in its way, and a drag's own placeholder do.
TEST(ShortDownload, OnlyAShortFileOverAnExistingOneGoesBeside) {
    struct Case {
        unsigned int received, listed;
        bool exists, placeholder;
        DownloadPlace place;
    } const cases[] = {
        {1000000, 3000000, true, false, DOWNLOAD_BESIDE},
        {0, 1, true, false, DOWNLOAD_BESIDE},
        {3000000, 3000000, true, false, DOWNLOAD_AT_NAME},
        {1000000, 3000000, false, false, DOWNLOAD_AT_NAME},
        {1000000, 3000000, true, true, DOWNLOAD_AT_NAME},
        {0, 0, true, false, DOWNLOAD_AT_NAME},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.place, placeDownload(c.received, c.listed, c.exists, c.placeholder))
            << c.received << " of " << c.listed << " exists " << c.exists;
}

TEST(ShortDownload, SideNamesKeepTheExtensionLastAndTheLimit) {
    struct Case {
        char const* path;
        unsigned int attempt;
        char const* name;
    } const cases[] = {
        {"C:\\d\\x.bin", 1, "C:\\d\\x (incomplete).bin"},
        {"C:\\d\\x.tar.gz", 2, "C:\\d\\x.tar (incomplete 2).gz"},
        {"C:\\d\\noext", 1, "C:\\d\\noext (incomplete)"},
        {"C:\\d\\.profile", 3, "C:\\d\\.profile (incomplete 3)"},
        // A dot in a folder's name is no extension of the file.
        {"C:\\d.old\\noext", 1, "C:\\d.old\\noext (incomplete)"},
    };
    for (Case const& c : cases)
        EXPECT_STREQ(c.name, shortCopyName(c.path, c.attempt, LOCAL_PATH_LIMIT).c_str());
    string longest(LOCAL_PATH_LIMIT - 13, 'a');
    EXPECT_EQ(LOCAL_PATH_LIMIT, shortCopyName(longest, 1, LOCAL_PATH_LIMIT).length());
    EXPECT_TRUE(shortCopyName(longest + "a", 1, LOCAL_PATH_LIMIT).empty());
}

} // namespace
