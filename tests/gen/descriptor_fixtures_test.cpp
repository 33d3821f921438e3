// The project's descriptor fixtures read the same whatever pieces they arrive
// in, and the file list names them with their true sizes and CRCs.
#include "parse_helpers.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

namespace {

// Each descriptor fixture is parsed whole once as the reference, and its element list must match
// what readElements returns when the text arrives in pieces of every fixed size and of seeded
// random sizes. The suite runs once per kFixtures entry. A separate test checks that list.gum has
// one row per fixture, with the file's byte size and zlib CRC-32.
const std::string kDir = std::string(TOLVEX_SOURCE_DIR) + "/tests/fixtures/descriptors/";

struct Fixture {
    const char* name;
    // The number of elements the outer array must hold; the element list has one more entry, the
    // "END" marker.
    size_t services;
};

const Fixture kFixtures[] = {{"dalmrth.jg", 4}, {"system.jg", 6}, {"dialect.jg", 3}};

// The elements as one whole parse of the outer array sees them.
std::vector<std::string> wholeElements(std::string const& text) {
    JSParser parser;
    // feed returns the count of bytes consumed, and only whitespace may follow it, so the whole
    // file must be one value.
    int used = parser.feed(text.data(), static_cast<unsigned>(text.size()));
    EXPECT_GT(used, 0);
    EXPECT_EQ(text.find_first_not_of(" \t\r\n", static_cast<size_t>(used)), std::string::npos);
    std::vector<std::string> items;
    if (!parser.result())
        return items;
    for (JSNode* n = parser.result()->firstChild(); n; n = n->next)
        items.push_back(nodeText(n));
    // The marker is added only after a parse with a result, so an empty vector marks a failed
    // parse.
    items.push_back("END");
    return items;
}

class DescriptorFixture : public testing::TestWithParam<Fixture> {};

TEST_P(DescriptorFixture, SameElementsForEveryPieceSize) {
    std::string text = readFile(kDir + GetParam().name);
    ASSERT_FALSE(text.empty());
    std::vector<std::string> expected = wholeElements(text);
    ASSERT_EQ(expected.size(), GetParam().services + 1);
    // Sizes run from 1 up to the whole length, the last case being a single piece.
    for (size_t size = 1; size <= text.size(); ++size)
        ASSERT_EQ(readElements(text, {size}), expected) << "pieces of " << size;
}

TEST_P(DescriptorFixture, SameElementsForRandomPieces) {
    std::string text = readFile(kDir + GetParam().name);
    std::vector<std::string> expected = wholeElements(text);
    // The fixed seed makes every round's piece sizes repeat from run to run.
    std::mt19937 random(12345);
    for (int round = 0; round < 300; ++round) {
        std::vector<size_t> sizes(64);
        // The limit cycles by round: round 4 gives 4 % 3 == 1, so 300, and pieces of 1 to 300
        // bytes.
        size_t limit = round % 3 == 0 ? 8 : round % 3 == 1 ? 300 : 5000;
        for (size_t& s : sizes)
            s = 1 + random() % limit;
        ASSERT_EQ(readElements(text, sizes), expected) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, DescriptorFixture, testing::ValuesIn(kFixtures),
                         [](testing::TestParamInfo<Fixture> const& info) {
                             std::string name = info.param.name;
                             // Test names use the file name up to its first dot, so "system.jg"
                             // becomes "system".
                             return name.substr(0, name.find('.'));
                         });

TEST(DescriptorFixtures, ListNamesEachFileWithItsSizeAndCrc) {
    std::string list = readFile(kDir + "list.gum");
    JSParser parser;
    JSNode* rows = parseDescriptorList(parser, list.data(), static_cast<unsigned>(list.size()));
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->childCount(), std::size(kFixtures));
    for (JSNode* row = rows->firstChild(); row; row = row->next) {
        ASSERT_TRUE(row->child("name"));
        std::string name = row->child("name")->value.text;
        std::string text = readFile(kDir + name);
        EXPECT_EQ(row->child("size")->getU32(0), text.size()) << name;
        unsigned long crc =
            crc32(0, reinterpret_cast<Bytef const*>(text.data()), static_cast<uInt>(text.size()));
        EXPECT_EQ(row->child("crc")->getU32(0), crc) << name;
        EXPECT_TRUE(row->child("version")->type == JSNode::STRING) << name;
    }
}

} // namespace
