// Drops on the file table: the file-drop list read back from what the
// writer makes and from hostile blocks, the effect offered while the
// pointer moves, the device folder a drop uploads into and the folder rows
// move into, over rows whose containers loop.
#include "app/file_drop_list.h"
#include "app/file_drop_rules.h"
#include "app/local_names.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

std::vector<std::string> paths(DropList const& list) {
    std::vector<std::string> out;
    for (string const& p : list.paths)
        out.push_back(p.c_str());
    return out;
}

DropList read(std::vector<unsigned char> const& block, WidePathToNarrow narrow = nullptr) {
    DropList list;
    readDropList(block.data(), block.size(), narrow, list);
    return list;
}

std::vector<unsigned char> written(std::vector<std::string> const& in) {
    vector<string> list;
    for (std::string const& p : in)
        list.push_back(string(p.c_str()));
    vector<unsigned char> block;
    writeDropList(list, block);
    return std::vector<unsigned char>(block.begin(), block.end());
}

// A header with the list at offset 20 and the wide flag, then raw bytes.
std::vector<unsigned char> block(bool wide, std::vector<unsigned char> const& list) {
    std::vector<unsigned char> b(20 + list.size(), 0);
    b[0] = 20;
    b[16] = wide ? 1 : 0;
    for (size_t i = 0; i < list.size(); ++i)
        b[20 + i] = list[i];
    return b;
}

std::vector<unsigned char> bytes(std::string const& s) {
    return std::vector<unsigned char>(s.begin(), s.end());
}

// ASCII only, as the tests' stand-in for the system's conversion.
// A code page of ASCII alone: as the system's conversion does, a character
// it lacks becomes '?' and the path is no narrow form.
bool asciiOnly(unsigned short const* units, unsigned int count, string& path) {
    bool whole = true;
    for (unsigned int i = 0; i < count; ++i) {
        whole = whole && units[i] < 0x80;
        path.push_back(units[i] < 0x80 ? static_cast<char>(units[i]) : '?');
    }
    return whole;
}

TEST(FileDropList, WriterLaysOutTheHeaderAndTheList) {
    std::vector<unsigned char> b = written({"C:\\t\\a", "", "C:\\t\\dir"});
    std::vector<unsigned char> expected =
        block(false, bytes(std::string("C:\\t\\a\0C:\\t\\dir\0\0", 17)));
    EXPECT_EQ(expected, b);
    EXPECT_EQ((std::vector<std::string>{"C:\\t\\a", "C:\\t\\dir"}), paths(read(b)));
    DropList none = read(written({}));
    EXPECT_TRUE(none.paths.empty());
    EXPECT_FALSE(none.malformed);
}

TEST(FileDropList, ReaderKeepsToTheBlock) {
    std::string longPath = "C:\\" + std::string(LOCAL_PATH_LIMIT, 'x');
    struct Case {
        char const* what;
        std::vector<unsigned char> block;
        std::vector<std::string> paths;
        unsigned int skipped;
        bool malformed;
    } const cases[] = {
        {"shorter than its header", std::vector<unsigned char>(19, 0), {}, 0, true},
        {"list offset past the end",
         [] {
             auto b = block(false, bytes(std::string("a\0\0", 3)));
             b[0] = 200;
             return b;
         }(),
         {},
         0,
         true},
        {"list offset inside the header",
         [] {
             auto b = block(false, bytes(std::string("a\0\0", 3)));
             b[0] = 4;
             return b;
         }(),
         {},
         0,
         true},
        {"last path unterminated", block(false, bytes("C:\\a")), {}, 0, true},
        {"final NUL missing", block(false, bytes(std::string("C:\\a\0", 5))), {"C:\\a"}, 0, true},
        {"over-long path skipped",
         block(false, bytes(longPath + std::string("\0C:\\b\0\0", 7))),
         {"C:\\b"},
         1,
         false},
        {"wide paths",
         block(true, {'C', 0, ':', 0, '\\', 0, 'w', 0, 0, 0, 0, 0}),
         {"C:\\w"},
         0,
         false},
        {"wide path without a narrow form",
         block(true, {'C', 0, ':', 0, 0x3b, 0x04, 0, 0, 'b', 0, 0, 0, 0, 0}),
         {"b"},
         1,
         false},
        {"wide list cut inside a unit", block(true, {'C', 0, ':'}), {}, 0, true},
    };
    for (Case const& c : cases) {
        DropList list = read(c.block, asciiOnly);
        EXPECT_EQ(c.paths, paths(list)) << c.what;
        EXPECT_EQ(c.skipped, list.skipped.size()) << c.what;
        EXPECT_EQ(c.malformed, list.malformed) << c.what;
    }
    // A skipped path is named shortly in the box.
    DropList list = read(block(false, bytes(longPath + std::string("\0\0", 2))));
    ASSERT_EQ(1u, list.skipped.size());
    EXPECT_LT(list.skipped[0].length(), 100u);
    // One the code page cannot hold is named as it shows there, with why.
    list = read(block(true, {'C', 0, ':', 0, 0x3b, 0x04, 0, 0, 0, 0}), asciiOnly);
    ASSERT_EQ(1u, list.skipped.size());
    EXPECT_EQ("C:? (its name has characters that the system's code page cannot hold)",
              std::string(list.skipped[0].c_str()));
}

TEST(FileDropList, OpenDialogResultSplitsIntoPaths) {
    struct Case {
        std::string buffer;
        std::vector<std::string> paths;
    } const cases[] = {
        {std::string("C:\\up\\one.bin\0\0", 16), {"C:\\up\\one.bin"}},
        {std::string("C:\\up\0a\0b\0c\0\0", 13), {"C:\\up\\a", "C:\\up\\b", "C:\\up\\c"}},
        {std::string("C:\\\0a\0b\0\0", 9), {"C:\\a", "C:\\b"}},
        // A buffer without its final NULs is read to its end only.
        {std::string("C:\\up\0a", 7), {"C:\\up\\a"}},
        {std::string("\0", 1), {}},
    };
    for (Case const& c : cases) {
        vector<string> out;
        splitOpenFileResult(c.buffer.data(), c.buffer.size(), out);
        std::vector<std::string> got;
        for (string const& p : out)
            got.push_back(p.c_str());
        EXPECT_EQ(c.paths, got) << c.buffer;
    }
}

class Rows : public IFileRows {
public:
    void add(unsigned int id, unsigned int type, unsigned int container, char const* name) {
        FileRow row;
        row.type = type;
        row.container = container;
        row.name = name;
        rows[id] = row;
    }
    bool find(unsigned int id, FileRow& row) override {
        auto it = rows.find(id);
        if (it == rows.end())
            return false;
        row = it->second;
        return true;
    }
    void indexChildren(FileChildren&) override {}
    std::map<unsigned int, FileRow> rows;
};

// flash (1) holds dir (2), which holds a.txt (3); top.txt (4) is at the
// top; loop (5) and its file (6) name each other as container; a file (7)
// names a row that does not exist.
Rows& table() {
    static Rows* rows = [] {
        Rows* r = new Rows;
        r->add(1, FILE_ROW_FOLDER, NO_FILE_ROW, "flash");
        r->add(2, FILE_ROW_FOLDER, 1, "flash/dir");
        r->add(3, 0, 2, "flash/dir/a.txt");
        r->add(4, 0, NO_FILE_ROW, "top.txt");
        r->add(5, 0, 6, "loop");
        r->add(6, 0, 5, "loop/x");
        r->add(7, 0, 99, "lost");
        return r;
    }();
    return *rows;
}

TEST(FileDropRules, FeedbackByOriginTableAndRow) {
    struct Case {
        bool files, local, table;
        unsigned int row;
        unsigned int effect;
    } const cases[] = {
        {false, false, true, 2, 0},          {false, true, true, 2, 0},
        {true, true, false, NO_FILE_ROW, 0}, {true, false, false, NO_FILE_ROW, 1},
        {true, true, true, NO_FILE_ROW, 2},  {true, false, true, NO_FILE_ROW, 1},
        {true, true, true, 2, 0x42},         {true, false, true, 2, 0x41},
        {true, true, true, 3, 0x82},         {true, false, true, 3, 0x81},
        {true, false, true, 42, 1},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.effect,
                  fileDropFeedback(c.files, c.local, c.table, dropRowKind(&table(), c.row)))
            << c.files << c.local << c.table << " row " << c.row;
}

TEST(FileDropRules, UploadFolderFollowsContainersUp) {
    struct Case {
        unsigned int row;
        char const* prefix;
    } const cases[] = {
        {3, "flash/dir/"}, {2, "flash/dir/"}, {1, "flash/"}, {4, ""},
        {NO_FILE_ROW, ""}, {5, ""},           {7, ""},       {42, ""},
    };
    for (Case const& c : cases)
        EXPECT_STREQ(c.prefix, fileDropPrefix(&table(), c.row).c_str()) << "row " << c.row;
    EXPECT_STREQ("", fileDropPrefix(nullptr, 3).c_str());
}

TEST(FileDropRules, MovesGoIntoFoldersButNeverIntoThemselves) {
    EXPECT_EQ(2u, fileMoveTarget(&table(), 2));
    EXPECT_EQ(2u, fileMoveTarget(&table(), 3));
    EXPECT_EQ(NO_FILE_ROW, fileMoveTarget(&table(), 4));
    EXPECT_EQ(NO_FILE_ROW, fileMoveTarget(&table(), NO_FILE_ROW));
    struct Case {
        unsigned int row, folder;
        bool allowed;
    } const cases[] = {
        {4, 2, true},
        {3, 1, true},
        {3, NO_FILE_ROW, true},
        {3, 2, false}, // already there
        {2, 2, false}, // into itself
        {1, 2, false}, // into a folder inside it
        {4, NO_FILE_ROW, false},
        {42, 2, false},
        {4, 5, true},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.allowed, fileMoveAllowed(&table(), c.row, c.folder))
            << c.row << " into " << c.folder;
}

} // namespace
