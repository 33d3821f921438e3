// The descriptor dialect as the parser reads it: one table of texts and the
// tree (or failure) each gives, checked whole and cut at every point.
#include "parse_helpers.h"

#include <gtest/gtest.h>

namespace {

const char* const INVALID = "INVALID";
const char* const INCOMPLETE = "INCOMPLETE";

struct GrammarCase {
    const char* text;
    const char* tree; // compact tree text, INVALID or INCOMPLETE
    int used;         // what a whole feed returns; -2 = the text's length
};

// Trees are written back with single quotes and \n \r \t \\ \' escapes.
const GrammarCase kGrammar[] = {
    // containers
    {"{}", "{}", -2},
    {"[]", "[]", -2},
    {"{a:[{b:'x'},[]],c:{}}", "{a:[{b:'x'},[]],c:{}}", -2},
    {"[[[1]],{}]", "[[[1]],{}]", -2},
    // keys: letters and digits, leading digits allowed, duplicates kept in order
    {"{1a:2,22:3,Ab9:4}", "{1a:2,22:3,Ab9:4}", -2},
    {"{a:1,b:2,a:3}", "{a:1,b:2,a:3}", -2},
    {"{'a':1}", INVALID, -1},
    {"{\"a\":1}", INVALID, -1},
    {"{a_b:1}", INVALID, -1},
    {"{a-b:1}", INVALID, -1},
    {"{a b:1}", INVALID, -1},
    {"{:1}", INVALID, -1},
    {"{a}", INVALID, -1},
    {"{\xe9:1}", INVALID, -1},
    // whitespace: anywhere between tokens except between a key and its ':'
    {"{a :1}", INVALID, -1},
    {"{ a: 1 }", "{a:1}", -2},
    {"\t[\n1\v,\f2\r]", "[1,2]", -2},
    {"{a:1 ,\n b:2}", "{a:1,b:2}", -2},
    {"[ ]", "[]", -2},
    {"{ }", "{}", -2},
    // separators
    {"{a:1,}", INVALID, -1},
    {"[1,]", INVALID, -1},
    {"[,1]", INVALID, -1},
    {"[1 2]", INVALID, -1},
    {"{a:1 b:2}", INVALID, -1},
    {"[1}", INVALID, -1},
    {"{a:1]", INVALID, -1},
    {"[1;2]", INVALID, -1},
    // strings: both quotes, the other quote stands for itself, escapes
    {"['it\\'s']", "['it\\'s']", -2},
    {"[\"it's\"]", "['it\\'s']", -2},
    {"['say \"hi\"']", "['say \"hi\"']", -2},
    {"[\"a\\\"b\"]", "['a\"b']", -2},
    {"['\\n\\r\\t\\\\']", "['\\n\\r\\t\\\\']", -2},
    {"['\\q\\1\\x41\\u0041']", "['q1x41u0041']", -2},
    {"['line\nbreak']", "['line\\nbreak']", -2},
    {"['']", "['']", -2},
    {"[\"\xc3\xa9\"]", "['\xc3\xa9']", -2},
    {"['open]", INCOMPLETE, -2},
    // numbers: decimal, octal after a leading 0, hexadecimal after 0x or 0X
    {"[0x1F,0X1f,010,0,7,0x0]", "[31,31,8,0,7,0]", -2},
    {"[18446744073709551615]", "[18446744073709551615]", -2},
    {"[18446744073709551616,99999999999999999999999]",
     "[18446744073709551615,18446744073709551615]", -2},
    {"[0x1FFFFFFFFFFFFFFFF,02000000000000000000000]", "[18446744073709551615,18446744073709551615]",
     -2},
    {"[0xFFFFFFFFFFFFFFFF]", "[18446744073709551615]", -2},
    {"[08]", INVALID, -1},
    {"[0779]", INVALID, -1},
    {"[0x]", INVALID, -1},
    {"[0xg]", INVALID, -1},
    {"[00x1]", INVALID, -1},
    {"[-1]", INVALID, -1},
    {"[+1]", INVALID, -1},
    {"[1.5]", INVALID, -1},
    {"[1e3]", INVALID, -1},
    {"[.5]", INVALID, -1},
    // no literals, bare words or comments
    {"[true]", INVALID, -1},
    {"[null]", INVALID, -1},
    {"{a:b}", INVALID, -1},
    {"[1/*c*/]", INVALID, -1},
    {"", INCOMPLETE, 0},
    {"   ", INCOMPLETE, 3},
    {"}", INVALID, -1},
    // completion: a number needs the character after it, which is not used
    {"7", INCOMPLETE, 1},
    {"7 ", "7", 1},
    {"'top'", "'top'", 5},
    {"[7]", "[7]", 3},
    {"[1][2]", "[1]", 3},
    {"{a:1}}", "{a:1}", 5},
};

class Grammar : public testing::TestWithParam<GrammarCase> {};

TEST_P(Grammar, WholeText) {
    GrammarCase const& c = GetParam();
    std::string text = c.text;
    ParseOutcome got = parseWhole(text);
    EXPECT_EQ(got.tree, c.tree) << "text: " << text;
    EXPECT_EQ(got.used, c.used == -2 ? static_cast<long long>(text.size()) : c.used)
        << "text: " << text;
}

// Cutting the text anywhere (inside a key, a string, an escape, a number,
// between 0 and x) and feeding it piece by piece changes nothing.
TEST_P(Grammar, EveryCutAndSingleBytes) {
    std::string text = GetParam().text;
    ParseOutcome whole = parseWhole(text);
    for (size_t cut = 0; cut <= text.size(); ++cut)
        EXPECT_EQ(parsePieces(text, {cut}), whole) << "cut at " << cut << " of " << text;
    std::vector<size_t> bytes;
    for (size_t i = 1; i < text.size(); ++i)
        bytes.push_back(i);
    EXPECT_EQ(parsePieces(text, bytes), whole) << "byte by byte: " << text;
}

INSTANTIATE_TEST_SUITE_P(Dialect, Grammar, testing::ValuesIn(kGrammar));

TEST(JSParser, FailureIsFinalAndCompletionReturnsZero) {
    JSParser bad;
    EXPECT_EQ(bad.feed("[1,", 3), 3);
    EXPECT_EQ(bad.feed("]", 1), -1);
    EXPECT_EQ(bad.getState(), JSParser::FAILED);
    EXPECT_EQ(bad.feed("1]", 2), -1);
    EXPECT_EQ(bad.result(), nullptr);

    JSParser good;
    EXPECT_EQ(good.feed("[1]  ", 5), 3);
    EXPECT_EQ(good.feed("[2]", 3), 0);
    EXPECT_EQ(nodeText(good.result()), "[1]");
}

TEST(JSParser, ErrorOffsetPointsAtTheBadCharacter) {
    JSParser p;
    EXPECT_EQ(p.feed("{ab:1,", 6), 6);
    EXPECT_EQ(p.feed("cd:2 ,e :3}", 11), -1);
    EXPECT_EQ(p.errorOffset(), 7u); // the space after "e"
}

// Stop depth 2 ends the parse after each element of an outer array; a fresh
// parser fed "[[]" stands behind a dummy element, ready for ',' or ']'.
TEST(JSParser, StopDepthTwoAndRestart) {
    std::string text = "[{a:1},{b:2}]";
    JSParser first;
    first.stopDepth = 2;
    int used = first.feed(text.data(), static_cast<unsigned>(text.size()));
    ASSERT_EQ(used, 6);
    EXPECT_EQ(nodeText(first.result()), "[{a:1}]");

    JSParser second;
    EXPECT_EQ(second.feed("[[]", 3), 3);
    EXPECT_EQ(second.result(), nullptr);
    second.stopDepth = 2;
    EXPECT_EQ(second.feed(text.data() + used, static_cast<unsigned>(text.size() - used)), 6);
    EXPECT_EQ(nodeText(second.result()), "[[],{b:2}]");

    JSParser empty;
    empty.stopDepth = 2;
    EXPECT_EQ(empty.feed("[]", 2), 2);
    EXPECT_EQ(nodeText(empty.result()), "[]");

    // A number element completes on the character after it, unused.
    JSParser number;
    number.stopDepth = 2;
    EXPECT_EQ(number.feed("[5", 2), 2);
    EXPECT_EQ(number.feed("]", 1), 0);
    EXPECT_EQ(nodeText(number.result()), "[5]");
}

// Keys and texts far beyond one arena block parse whole, also when they
// arrive one byte at a time (a token moves to a new block as it grows).
TEST(JSParser, LongKeysAndTextsAcrossBlocks) {
    for (size_t length : {4091u, 4092u, 4093u, 20000u}) {
        std::string key(length, 'k');
        std::string text(length, 'x');
        text[length / 2] = '\\';
        std::string source = "{" + key + ":'" + text + "',z:1}";
        std::string expected =
            "{" + key + ":'" + text.substr(0, length / 2) + text.substr(length / 2 + 1) + "',z:1}";
        EXPECT_EQ(parseWhole(source).tree, expected) << length;
        std::vector<size_t> cuts;
        for (size_t i = 1; i < source.size(); ++i)
            cuts.push_back(i);
        EXPECT_EQ(parsePieces(source, cuts).tree, expected) << length;
    }
}

TEST(JSParser, KeysAndTextsArePaddedToFourBytes) {
    JSParser p;
    std::string text = "{abc:'',abcd:'1234567',a:'1234'}";
    ASSERT_EQ(p.feed(text.data(), static_cast<unsigned>(text.size())),
              static_cast<int>(text.size()));
    JSNode* n = p.result()->firstChild();
    // 1 to 4 NULs after each text, up to a multiple of four.
    for (; n; n = n->next) {
        for (char const* t :
             {const_cast<char const*>(n->key), const_cast<char const*>(n->value.text)}) {
            size_t len = strlen(t);
            size_t padded = (len / 4 + 1) * 4;
            for (size_t i = len; i < padded; ++i)
                EXPECT_EQ(t[i], '\0') << t;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(t) % 4, 0u) << t;
        }
    }
}

TEST(JSParser, DeepNestingNeedsNoRecursion) {
    const size_t depth = 200000;
    std::string text = std::string(depth, '[') + std::string(depth, ']');
    JSParser p;
    ASSERT_EQ(p.feed(text.data(), static_cast<unsigned>(text.size())),
              static_cast<int>(text.size()));
    size_t levels = 0;
    for (JSNode* n = p.result(); n; n = n->firstChild())
        ++levels;
    EXPECT_EQ(levels, depth);
}

} // namespace
