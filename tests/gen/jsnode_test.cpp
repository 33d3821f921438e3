// Node accessors, device paths and typed key texts over one small tree.
#include "gen/typedkey.h"
#include "parse_helpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// Each test gets its own parser and tree; root is the parser's result, and at() reaches its
// top-level entries through it.
class NodeAccess : public testing::Test {
protected:
    void SetUp() override {
        // big is 4294967298, that is 2^32 + 2, so a 32-bit read keeps 2; d repeats the key k; a
        // mixes a number, a string, an object and a number above 32 bits.
        std::string text = "{big:4294967298,s:'text',o:{type:'number',x:1},t:{type:5},"
                           "a:[1,'x',{},4294967299],d:{k:1,k:2},e:{},z:[]} ";
        // A positive count means the text was taken without failure; failure gives -1.
        ASSERT_GT(parser.feed(text.data(), static_cast<unsigned>(text.size())), 0);
        root = parser.result();
        ASSERT_NE(root, nullptr);
    }
    // A missing key is reported with its name but the null is still returned.
    JSNode* at(char const* key) {
        JSNode* n = root->child(key);
        EXPECT_NE(n, nullptr) << key;
        return n;
    }
    JSParser parser;
    JSNode* root = nullptr;
};

TEST_F(NodeAccess, NumbersAndTheirDefaults) {
    EXPECT_EQ(at("big")->getU32(7), 2u); // truncated to 32 bits
    EXPECT_EQ(at("big")->getU64(7), 4294967298ull);
    // Reading a string or an object as a number gives the caller's default: 7 here, 9 below.
    EXPECT_EQ(at("s")->getU32(7), 7u);
    EXPECT_EQ(at("o")->getU64(9), 9ull);
}

TEST_F(NodeAccess, StringsOnlyFromStringNodes) {
    char* copy = at("s")->dupString();
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "text");
    // The copy is a fresh allocation that the caller frees, not the node's own text.
    EXPECT_NE(copy, at("s")->value.text);
    free(copy);
    EXPECT_EQ(at("big")->dupString(), nullptr);
    // The match is on the whole text: both the shorter "tex" and the longer "texts" fail.
    EXPECT_TRUE(at("s")->equals("text"));
    EXPECT_FALSE(at("s")->equals("tex"));
    EXPECT_FALSE(at("s")->equals("texts"));
    EXPECT_FALSE(at("o")->equals("text"));
}

TEST_F(NodeAccess, ChildrenOfObjectsAndArraysOnly) {
    EXPECT_EQ(at("a")->childCount(), 4u);
    EXPECT_EQ(at("d")->childCount(), 2u);
    EXPECT_EQ(at("e")->childCount(), 0u);
    EXPECT_EQ(at("s")->childCount(), 0u); // a string's value is its text, not children
    EXPECT_EQ(at("s")->firstChild(), nullptr);
    EXPECT_EQ(at("big")->firstChild(), nullptr);
    EXPECT_EQ(at("d")->child("k")->getU32(0), 1u); // the first of two equal keys
    EXPECT_EQ(at("d")->child("kk"), nullptr);
    EXPECT_EQ(at("a")->child("x"), nullptr); // array elements have no keys
    EXPECT_EQ(at("s")->child("t"), nullptr);
    EXPECT_EQ(root->child("bi"), nullptr); // the lead word alone does not match
    EXPECT_TRUE(at("o")->getType()->equals("number"));
    // getType gives the "type" child only when that child is a string.
    EXPECT_EQ(at("t")->getType(), nullptr); // "type" holds a number
    EXPECT_EQ(at("d")->getType(), nullptr);
}

TEST_F(NodeAccess, PathsFromArrays) {
    unsigned int* path = pathFromNode(at("a"));
    // Array a traced: 1 stays 1, the string and the object give 0, and 4294967299 (2^32 + 3) is
    // cut to 3; PATH_END closes the path.
    const unsigned int expected[] = {1, 0, 0, 3, PATH_END};
    EXPECT_EQ(0, memcmp(path, expected, sizeof expected));
    unsigned int* copy = copyPath(path);
    EXPECT_EQ(0, memcmp(copy, expected, sizeof expected));
    free(copy);
    free(path);

    // An empty array gives a path with nothing before PATH_END.
    path = pathFromNode(at("z"));
    EXPECT_EQ(path[0], PATH_END);
    free(path);
    EXPECT_EQ(copyPath(nullptr), nullptr);
}

// The text inside the quotes, the letter it must match and the number it must read.
struct TypedKeyCase {
    const char* text;
    char letter;
    unsigned int key;
};

// The number after the letter reads as 32-bit strtoul with base 16.
const TypedKeyCase kTypedKeys[] = {
    {"u1f", 'u', 0x1f},   {"b1f", 'b', 0x1f},          {"Sfe001c", 'S', 0xfe001c},
    {"u", 'u', 0},        {"u 0x1F", 'u', 0x1f},       {"u0x", 'u', 0},
    {"u12zz", 'u', 0x12}, {"uffffffff", 'u', ~0u},     {"u100000000", 'u', ~0u},
    {"u-1", 'u', ~0u},    {"u-0x10", 'u', 0xfffffff0}, {"u+a", 'u', 10},
    {"mzz", 'm', 0},      {"U00000000012", 'U', 0x12},
};

class TypedKey : public testing::TestWithParam<TypedKeyCase> {};

TEST_P(TypedKey, LetterAndNumber) {
    TypedKeyCase const& c = GetParam();
    std::string text = std::string("['") + c.text + "']";
    JSParser parser;
    ASSERT_GT(parser.feed(text.data(), static_cast<unsigned>(text.size())), 0);
    JSNode* node = parser.result()->firstChild();
    EXPECT_TRUE(isTypedKey(node, c.letter));
    // The capital letter is another key type, and the reverse.
    char other = static_cast<char>(c.letter ^ 0x20);
    EXPECT_FALSE(isTypedKey(node, other));
    EXPECT_EQ(readTypedKey(node), c.key);
}

INSTANTIATE_TEST_SUITE_P(Texts, TypedKey, testing::ValuesIn(kTypedKeys));

TEST(TypedKey, OnlyStringNodesAreKeys) {
    JSParser parser;
    // The 8 is the text's length; the number node and the empty string node are the two children.
    ASSERT_GT(parser.feed("[117,'']", 8), 0);
    JSNode* number = parser.result()->firstChild();
    JSNode* empty = number->next;
    EXPECT_FALSE(isTypedKey(number, 'u'));
    EXPECT_EQ(readTypedKey(number), 0u);
    EXPECT_FALSE(isTypedKey(empty, 'u'));
    // An empty string matches no letter, not even '\0'.
    EXPECT_FALSE(isTypedKey(empty, '\0'));
    EXPECT_EQ(readTypedKey(empty), 0u);
}

} // namespace
