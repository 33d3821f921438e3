// Reading descriptor files element by element, and reading file lists.
#include "parse_helpers.h"

#include <gtest/gtest.h>

namespace {

struct FileCase {
    const char* text;
    std::vector<std::string> read; // elements, then END, TRUNCATED or ERROR@offset
};

const FileCase kFiles[] = {
    {"[{a:1},{b:2}]", {"{a:1}", "{b:2}", "END"}},
    {" [ ] \n", {"END"}},
    {"[[],{a:1}]", {"[]", "{a:1}", "END"}},
    // Elements that are not objects are handed on too; the reader's user skips them.
    {"[{a:1},5,'x',[1]]", {"{a:1}", "5", "'x'", "[1]", "END"}},
    {"[{a:1}]\r\n\t ", {"{a:1}", "END"}},
    // A file that ends inside its array is not complete.
    {"[{a:1},{b:", {"{a:1}", "TRUNCATED"}},
    {"[{a:1}", {"{a:1}", "TRUNCATED"}},
    {"", {"TRUNCATED"}},
    // Errors, with the offset of the offending character.
    {"[{a:1},]", {"{a:1}", "ERROR@7"}},
    {"[{a:1}}", {"{a:1}", "ERROR@6"}},
    {"[{a:1}] x", {"{a:1}", "ERROR@8"}},
    {"[{a:1}][{b:2}]", {"{a:1}", "ERROR@7"}},
    {"[{a :1}]", {"ERROR@3"}},
    {"{a:1}", {"ERROR@0"}},
    {" \n 5", {"ERROR@3"}},
};

class FileReading : public testing::TestWithParam<FileCase> {};

TEST_P(FileReading, WholeAndInAnyPieces) {
    std::string text = GetParam().text;
    EXPECT_EQ(readElements(text, {text.size() + 1}), GetParam().read);
    for (size_t size = 1; size <= text.size(); ++size)
        EXPECT_EQ(readElements(text, {size}), GetParam().read) << "pieces of " << size;
}

INSTANTIATE_TEST_SUITE_P(Texts, FileReading, testing::ValuesIn(kFiles));

TEST(DescriptorFileReader, ElementsDieWithTheirParser) {
    // Each element is handed on before the next is read: the sink sees one
    // element at a time, and no element's nodes are shared with the next.
    struct Sink : IDescriptorElementSink {
        std::vector<JSNode*> seen;
        void element(JSNode* node) override {
            EXPECT_EQ(node->next, nullptr);
            seen.push_back(node);
        }
    } sink;
    DescriptorFileReader reader(&sink);
    std::string text = "[{a:1},{b:2},{c:3}]";
    EXPECT_TRUE(reader.feed(text.data(), static_cast<unsigned>(text.size())));
    EXPECT_TRUE(reader.finish());
    EXPECT_EQ(reader.elementCount(), 3u);
    EXPECT_EQ(sink.seen.size(), 3u);
}

struct ListCase {
    const char* text;
    const char* array; // null: corrupted
};

const ListCase kLists[] = {
    {"{name:'a.jg',size:10},{name:'b.jg',size:3},\n",
     "[{name:'a.jg',size:10},{name:'b.jg',size:3}]"},
    {"{a:1},{b:2}", "[{a:1}]"},            // no comma after the last object: it is lost
    {"{a:1},{b:2},junk", "[{a:1},{b:2}]"}, // after the last comma anything goes
    {"{name:'a'}", "[]"},                  // no comma at all: nothing
    {"", "[]"},
    {"5,6,", "[5,6]"},
    {"{a:1}{b:2},", nullptr},
    {"{a:1}],{b:2},", nullptr},   // the text closes the array early
    {"{a:1},{b:'x,y'}", nullptr}, // the cut falls inside a string
    {"{a:1},{b:2", "[{a:1}]"},
    {"{a:1},{b:[1,2},", nullptr},
};

class ListReading : public testing::TestWithParam<ListCase> {};

TEST_P(ListReading, CutAtTheLastComma) {
    std::string text = GetParam().text;
    JSParser parser;
    JSNode* array = parseDescriptorList(parser, text.data(), static_cast<unsigned>(text.size()));
    EXPECT_EQ(array ? nodeText(array) : "CORRUPTED",
              GetParam().array ? GetParam().array : "CORRUPTED");
}

INSTANTIATE_TEST_SUITE_P(Texts, ListReading, testing::ValuesIn(kLists));

} // namespace
