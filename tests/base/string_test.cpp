// The system string: block sizes and growth, editing, searching, comparing,
// splitting and the stop on an impossible size.
#include "base/string.h"
#include "base/vector.h"

#include "death_test_style.h"
#include "heap_test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies using the length, so embedded NULs survive.
std::string text(string const& s) {
    return std::string(s.c_str(), s.length());
}

// Characters a block for n characters holds: 4 + n + 1 rounded up to 8, minus 5.
unsigned int exactCapacity(unsigned int n) {
    // Adding 12 is adding 5 for the header and terminator plus 7 to round up to 8. For n = 9: (21
    // & ~7) - 5 = 16 - 5 = 11. For n = 0 it gives 3.
    return ((n + 12) & ~7u) - 5;
}

// A string is one pointer, and every default string points at one shared empty block.
TEST(StringStorage, DefaultStringOwnsNothing) {
    string s;
    EXPECT_EQ(sizeof(string), sizeof(void*));
    EXPECT_EQ(0u, s.length());
    EXPECT_EQ(0u, s.capacity());
    EXPECT_STREQ("", s.c_str());
    string other;
    // Every default string reads the one shared block.
    EXPECT_EQ(s.c_str(), other.c_str());
}

// For "abcd": (4 + 12) & ~7 = 16, minus 5 gives 11. Twelve characters need a 24-byte block, which
// holds 19. A copy takes the same size of block.
TEST(StringStorage, ConstructorsTakeExactlyTheBlockTheyNeed) {
    if (!heapReportsExactSizes())
        GTEST_SKIP() << "the heap rounds block sizes up";
    struct Case {
        char const* init;
        unsigned int capacity;
    } const cases[] = {
        {"", 3}, {"abc", 3}, {"abcd", 11}, {"abcdefghijk", 11}, {"abcdefghijkl", 19}};
    for (auto const& c : cases) {
        string s(c.init);
        EXPECT_EQ(c.capacity, s.capacity()) << c.init;
        EXPECT_NE(string().c_str(), s.c_str()) << "an empty C string still gets a block";
        string copy(s);
        EXPECT_EQ(c.capacity, copy.capacity()) << c.init;
    }
}

// Assignment sizes the block to the source's length. A later shorter assign keeps the roomier
// block and its address.
TEST(StringStorage, AssignmentTakesExactlyItsLengthAndKeepsARoomyBlock) {
    if (!heapReportsExactSizes())
        GTEST_SKIP() << "the heap rounds block sizes up";
    string name;
    name = string("obj123456"); // a loaded table's name: 16 bytes, not 24
    EXPECT_EQ(exactCapacity(9), name.capacity());
    name.assign("a longer name than before");
    EXPECT_EQ(exactCapacity(25), name.capacity());
    char const* block = name.c_str();
    name.assign("short");
    EXPECT_EQ(block, name.c_str()) << "a block with room is kept";
    EXPECT_EQ(exactCapacity(25), name.capacity());
    EXPECT_EQ("short", text(name));
}

// Any reserve takes at least 15 characters, a 24-byte block holding 19, even reserve(0).
// reserve(100) gives (112 & ~7) - 5 = 107, and a smaller reserve afterwards keeps that.
TEST(StringStorage, ReserveTakesAtLeastFifteenAndNeverShrinks) {
    if (!heapReportsExactSizes())
        GTEST_SKIP() << "the heap rounds block sizes up";
    string pushed;
    pushed.push_back('x');
    EXPECT_EQ(19u, pushed.capacity()); // a 24-byte block
    string reserved;
    reserved.reserve(0);
    EXPECT_EQ(19u, reserved.capacity());
    EXPECT_NE(string().c_str(), reserved.c_str());
    reserved.reserve(100);
    EXPECT_EQ(exactCapacity(100), reserved.capacity());
    reserved.reserve(10);
    EXPECT_EQ(exactCapacity(100), reserved.capacity());
}

// The first push takes the 15-character minimum, so the capacity is 19. At length 20 the new
// capacity is exactCapacity(20) = 27, and from then on a new block comes every 8 characters.
TEST(StringStorage, GrowthIsExactOneCharacterAtATime) {
    if (!heapReportsExactSizes())
        GTEST_SKIP() << "the heap rounds block sizes up";
    string s;
    std::string expected;
    unsigned int capacity = 0;
    for (unsigned int i = 0; i < 200; ++i) {
        char c = static_cast<char>('a' + i % 26);
        s.push_back(c);
        expected.push_back(c);
        unsigned int length = i + 1;
        // A new block only when the length passes the capacity, sized to fit.
        if (length > capacity)
            capacity = exactCapacity(length < 15 ? 15 : length);
        ASSERT_EQ(capacity, s.capacity()) << "at length " << length;
    }
    EXPECT_EQ(expected, text(s));
}

// clear keeps the block, so the next append writes into the same memory.
TEST(StringStorage, ClearKeepsTheBlock) {
    string s("some longer text here");
    unsigned int capacity = s.capacity();
    char const* block = s.c_str();
    s.clear();
    EXPECT_EQ(0u, s.length());
    EXPECT_STREQ("", s.c_str());
    EXPECT_EQ(capacity, s.capacity());
    s.append("again");
    EXPECT_EQ(block, s.c_str());
}

// Copies get their own characters. A move leaves the source with no block. Moving or copying a
// string into itself keeps its text.
TEST(StringStorage, CopiesAreDeepAndMovesLeaveTheSourceEmpty) {
    string a("hello");
    string b(a);
    b[0] = 'j';
    EXPECT_EQ("hello", text(a));
    EXPECT_EQ("jello", text(b));

    string moved(static_cast<string&&>(a));
    EXPECT_EQ("hello", text(moved));
    EXPECT_EQ(0u, a.length());
    EXPECT_EQ(0u, a.capacity());

    string target("old");
    target = static_cast<string&&>(moved);
    EXPECT_EQ("hello", text(target));
    EXPECT_EQ(0u, moved.capacity());

    target = static_cast<string&&>(target);
    EXPECT_EQ("hello", text(target)) << "moving into itself keeps the text";
    string& same = target;
    target = same;
    EXPECT_EQ("hello", text(target));

    string other("x");
    target.swap(other);
    EXPECT_EQ("x", text(target));
    EXPECT_EQ("hello", text(other));
}

// Embedded NULs count toward the length, and a terminator still follows them. The substring
// constructors clamp to what remains, and a start equal to the length gives an empty string.
TEST(StringStorage, EmbeddedNulsAndRanges) {
    char const bytes[] = {'a', '\0', 'b'};
    string s(bytes, 3);
    EXPECT_EQ(3u, s.length());
    EXPECT_EQ('\0', s[1]);
    EXPECT_EQ('\0', s.c_str()[3]);
    EXPECT_EQ("xxxx", text(string(4, 'x')));
    EXPECT_EQ("bc", text(string(string("abcd"), 1, 2)));
    EXPECT_EQ("cd", text(string(string("abcd"), 2)));
    EXPECT_EQ("", text(string(string("abcd"), 4, 10)));
    char const* range = "range";
    EXPECT_EQ("ang", text(string(range + 1, range + 4)));
    EXPECT_EQ(0u, string(static_cast<char const*>(nullptr)).length());
}

// Appending the string to itself must read the source before writing. "tail" holds 26 characters
// in a 27-character block; adding 6 needs 32, so the block is replaced while the source still
// points into the old one.
TEST(StringEditing, AppendFormsAndSelfAppend) {
    string s("ab");
    s.append(string("cd")).append("ef").append("ghij", 2).append(2, 'z');
    s.append(string("0123"), 1, 10); // the part is clamped to what remains
    char const* range = "XY";
    s.append(range, range + 2).push_back('!');
    EXPECT_EQ("abcdefghzz123XY!", text(s));

    string twice("abc");
    twice.append(twice);
    EXPECT_EQ("abcabc", text(twice));
    string tail("abcdefghijklmnopqrstuvwxyz");
    tail.append(tail.c_str() + 20, 6); // a piece of itself, across a regrowth
    EXPECT_EQ("abcdefghijklmnopqrstuvwxyzuvwxyz", text(tail));
    tail += string("1") + "2" + '3';
    EXPECT_EQ("abcdefghijklmnopqrstuvwxyzuvwxyz123", text(tail));
}

// Assigning from the string's own characters must copy before overwriting: "cdef" offset 1, 2
// characters gives "de".
TEST(StringEditing, AssignFormsIncludingOwnCharacters) {
    string s("something long enough");
    s.assign("short");
    EXPECT_EQ("short", text(s));
    s.assign(3, 'q');
    EXPECT_EQ("qqq", text(s));
    s.assign(string("abcdef"), 2, 100);
    EXPECT_EQ("cdef", text(s));
    s.assign(s.c_str() + 1, 2);
    EXPECT_EQ("de", text(s));
    string d;
    d.assign("", 0u);
    EXPECT_EQ(0u, d.length());
}

// Each edit starts from "abcdef" and must leave a NUL after the new length. In the own-text cases
// the source must be read before shifting: inserting "abc" at 2 gives "ab" + "abc" + "cdef".
TEST(StringEditing, InsertEraseResizeReplaceTable) {
    struct Case {
        char const* name;
        void (*edit)(string&);
        char const* expected;
    } const cases[] = {
        {"insert chars", [](string& s) { s.insert(1, 2, '-'); }, "a--bcdef"},
        {"insert string", [](string& s) { s.insert(3, string("XY")); }, "abcXYdef"},
        {"insert part", [](string& s) { s.insert(0, string("12345"), 1, 2); }, "23abcdef"},
        {"insert bytes", [](string& s) { s.insert(6, "xyz", 2); }, "abcdefxy"},
        {"insert at pointer", [](string& s) { s.insert(s.begin() + 2, '+'); }, "ab+cdef"},
        {"insert range at pointer",
         [](string& s) {
             char const* r = "123";
             s.insert(s.end(), r, r + 3);
         },
         "abcdef123"},
        {"insert own text", [](string& s) { s.insert(2, s.c_str(), 3); }, "ababccdef"},
        {"insert nothing", [](string& s) { s.insert(2, ""); }, "abcdef"},
        {"erase pos n", [](string& s) { s.erase(1, 2); }, "adef"},
        {"erase clamps", [](string& s) { s.erase(4, 100); }, "abcd"},
        {"erase one", [](string& s) { s.erase(s.begin()); }, "bcdef"},
        {"erase range", [](string& s) { s.erase(s.begin() + 1, s.end() - 1); }, "af"},
        {"erase empty range", [](string& s) { s.erase(s.begin() + 1, s.begin() + 1); }, "abcdef"},
        {"resize up", [](string& s) { s.resize(8, '.'); }, "abcdef.."},
        {"resize down", [](string& s) { s.resize(2); }, "ab"},
        {"replace longer", [](string& s) { s.replace(1, 2, "WXYZ"); }, "aWXYZdef"},
        {"replace shorter", [](string& s) { s.replace(1, 4, "Q"); }, "aQf"},
        {"replace clamps", [](string& s) { s.replace(4, 99, string("!")); }, "abcd!"},
        {"replace fill", [](string& s) { s.replace(0, 1, 3u, '*'); }, "***bcdef"},
        {"replace fill shorter", [](string& s) { s.replace(0, 3, 1u, '*'); }, "*def"},
        {"replace part", [](string& s) { s.replace(0, 2, string("0123"), 2, 9); }, "23cdef"},
        {"replace pointer range",
         [](string& s) { s.replace(s.begin() + 1, s.begin() + 3, "1234", 3); }, "a123def"},
        {"replace by own text", [](string& s) { s.replace(0, 1, s.c_str() + 3, 3); }, "defbcdef"},
        {"replace by nothing", [](string& s) { s.replace(s.begin(), s.begin() + 2, ""); }, "cdef"},
    };
    for (auto const& c : cases) {
        string s("abcdef");
        c.edit(s);
        EXPECT_EQ(c.expected, text(s)) << c.name;
        EXPECT_EQ('\0', s.c_str()[s.length()]) << c.name;
    }
}

// Shrinking keeps the capacity. Growing again pads with the given character.
TEST(StringEditing, ResizeDownKeepsCapacity) {
    string s("0123456789");
    unsigned int capacity = s.capacity();
    s.resize(3);
    EXPECT_EQ(capacity, s.capacity());
    s.resize(5, 'x');
    EXPECT_EQ("012xx", text(s));
}

// Matches are found left to right without overlap, and the scan resumes after the inserted text.
// An empty pattern replaces nothing.
TEST(StringEditing, ReplaceAllTable) {
    struct Case {
        char const* subject;
        char const* from;
        char const* to;
        char const* expected;
    } const cases[] = {
        {"aa", "a", "aa", "aaaa"}, // the inserted text is not scanned again
        {"abc", "", "x", "abc"},   {"abc", "abcd", "x", "abc"}, {"a.b.c", ".", "::", "a::b::c"},
        {"xxxx", "xx", "y", "yy"}, {"hello", "l", "", "heo"},   {"", "a", "b", ""},
    };
    for (auto const& c : cases) {
        string s(c.subject);
        s.replaceAll(string(c.from), string(c.to));
        EXPECT_EQ(c.expected, text(s)) << c.subject << " / " << c.from;
    }
    // With the whole string as the pattern, the single match is replaced.
    string self("abab");
    self.replaceAll(self, string("z"));
    EXPECT_EQ("z", text(self));
}

// copy copies at most what remains from the start position, so it gives 2 characters, not 5.
TEST(StringEditing, SubstrAndCopyOut) {
    string s("abcdef");
    EXPECT_EQ("cde", text(s.substr(2, 3)));
    EXPECT_EQ("ef", text(s.substr(4)));
    EXPECT_EQ("", text(s.substr(6)));
    char out[8] = {};
    EXPECT_EQ(2u, s.copy(out, 5, 4));
    EXPECT_EQ(std::string("ef"), std::string(out, 2));
}

// n separators give n + 1 pieces, empty pieces included; an empty string gives one empty piece.
TEST(StringSplit, PiecesBetweenSeparators) {
    struct Case {
        char const* subject;
        std::vector<std::string> pieces;
    } const cases[] = {
        {"a,b,", {"a", "b", ""}}, {",", {"", ""}},        {"", {""}},
        {"abc", {"abc"}},         {",,x", {"", "", "x"}},
    };
    for (auto const& c : cases) {
        vector<string> pieces = string(c.subject).split(',');
        std::vector<std::string> got;
        for (string const& p : pieces)
            got.push_back(text(p));
        EXPECT_EQ(c.pieces, got) << c.subject;
    }
}

// An empty needle is found at the start for any start up to the length, npos past it, and rfind
// gives the length, 6.
TEST(StringSearch, FindAndRfind) {
    string s("abcabc");
    unsigned int const npos = string::npos;
    EXPECT_EQ(1u, s.find('b'));
    EXPECT_EQ(4u, s.find('b', 2));
    EXPECT_EQ(npos, s.find('b', 6));
    EXPECT_EQ(npos, s.find('b', 100));
    EXPECT_EQ(3u, s.find("abc", 1));
    EXPECT_EQ(npos, s.find("abcd"));
    EXPECT_EQ(npos, s.find("bcx", 0, 3));
    EXPECT_EQ(2u, s.find(string("ca")));
    for (unsigned int pos = 0; pos <= s.length(); ++pos)
        EXPECT_EQ(pos, s.find("", pos)) << "an empty needle is found where the search starts";
    EXPECT_EQ(npos, s.find("", 7));

    EXPECT_EQ(4u, s.rfind('b'));
    EXPECT_EQ(1u, s.rfind('b', 3));
    EXPECT_EQ(npos, string().rfind('a'));
    EXPECT_EQ(3u, s.rfind("abc"));
    EXPECT_EQ(0u, s.rfind("abc", 2));
    EXPECT_EQ(npos, s.rfind("abcabcx"));
    EXPECT_EQ(6u, s.rfind(""));
}

// The last-of searches take npos as "from the end". With an empty set, find_last_not_of gives 14,
// the last index of the 15 characters.
TEST(StringSearch, CharacterSets) {
    string s("  key = value  ");
    unsigned int const npos = string::npos;
    EXPECT_EQ(2u, s.find_first_not_of(' '));
    EXPECT_EQ(12u, s.find_last_not_of(' '));
    EXPECT_EQ(6u, s.find_first_of("=:"));
    EXPECT_EQ(npos, s.find_first_of("=:", 7));
    EXPECT_EQ(npos, s.find_first_of("", 0, 0));
    EXPECT_EQ(6u, s.find_last_of("=", npos));
    EXPECT_EQ(npos, s.find_last_of("", npos, 0));
    EXPECT_EQ(3u, s.find_first_not_of(" k"));
    EXPECT_EQ(4u, s.find_first_not_of("", 4, 0)) << "an empty set gives the start";
    EXPECT_EQ(npos, s.find_first_not_of(" ", 20));
    EXPECT_EQ(8u, s.find_last_not_of(" ", 8));
    EXPECT_EQ(14u, s.find_last_not_of("", npos, 0)) << "an empty set gives the start";
    EXPECT_EQ(npos, string().find_last_not_of("x"));
    EXPECT_EQ(npos, string("   ").find_first_not_of(' '));
}

// Bytes compare as signed chars, so 0xE9 and 0x80 sort below ASCII, and results are reduced to -1,
// 0 or 1. A shorter prefix sorts first.
TEST(StringCompare, SignedBytesAndPrefixes) {
    struct Case {
        std::string a;
        std::string b;
        int expected;
    } const cases[] = {
        {"ab", "abc", -1},
        {"abd", "abc", 1},
        {"\xE9", "a", -1},
        {"abc", "abc", 0},
        {"", "", 0},
        {"", "a", -1},
        {"b", "a", 1},
        {"a\x7f", "a\x80", 1},
        {std::string("a\0b", 3), std::string("a\0c", 3), -1},
    };
    for (auto const& c : cases) {
        string a(c.a.data(), static_cast<unsigned int>(c.a.size()));
        string b(c.b.data(), static_cast<unsigned int>(c.b.size()));
        EXPECT_EQ(c.expected, a.compare(b)) << c.a << " vs " << c.b;
        EXPECT_EQ(c.expected, a.compare(c.b.data(), static_cast<unsigned int>(c.b.size())));
        EXPECT_EQ(c.expected == 0, a == b);
        EXPECT_EQ(c.expected < 0, a < b);
    }
    // The positional compare clamps the part to what remains; a start past the end compares as an
    // empty part.
    string s("xxabcxx");
    EXPECT_EQ(0, s.compare(2, 3, "abc"));
    EXPECT_EQ(1, s.compare(2, 4, "abc"));
    EXPECT_EQ(-1, s.compare(2, 100, "abcy"));
    EXPECT_EQ(-1, s.compare(50, 2, "a")) << "a start past the end is an empty part";
    EXPECT_EQ(0, string("abc").compare("abc"));
}

// Only ASCII letters are folded, so 0xC4 and 0xE4 do not match.
TEST(StringCompare, StartsWithIgnoringCaseFoldsAsciiOnly) {
    struct Case {
        char const* text;
        char const* prefix;
        bool expected;
    } const cases[] = {
        {"HTTPS://host", "https://", true},
        {"ql-arm", "QL-ARM", true},
        {"anything", "", true},
        {"http", "http://", false},
        {"ftp://host", "http://", false},
        {"\xC4x", "\xE4", false},
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.expected, startsWithIgnoringCase(c.text, c.prefix))
            << c.text << " " << c.prefix;
}

TEST(StringNumbers, DecimalText) {
    EXPECT_EQ("0", text(toString(0)));
    EXPECT_EQ("-5", text(toString(-5)));
    EXPECT_EQ("2147483647", text(toString(2147483647)));
    // Written as -2147483647 - 1 because 2147483648 does not fit in an int.
    EXPECT_EQ("-2147483648", text(toString(-2147483647 - 1)));
    EXPECT_EQ("4294967295", text(toString(4294967295u)));
    EXPECT_EQ("0", text(toString(0u)));
}

// Each request is beyond what a 32-bit size can hold and must stop the process with the reported
// message. 0xFFFFFFF8 plus the header and rounding wraps past 32 bits, and 3 + 0xFFFFFFFE wraps on
// append.
TEST(StringDeathTest, ImpossibleSizesStopTheProcess) {
    useRerunDeathTests();
    EXPECT_DEATH(
        {
            reportFatalMessageOnStop();
            string s("x");
            s.reserve(0xFFFFFFFFu);
        },
        "string::reserve out of memory");
    EXPECT_DEATH(
        {
            reportFatalMessageOnStop();
            string s(0xFFFFFFF8u, 'x');
        },
        "string::allocateBlock out of memory");
    EXPECT_DEATH(
        {
            reportFatalMessageOnStop();
            string s("abc");
            // The length would wrap around 32 bits.
            s.append(0xFFFFFFFEu, 'x');
        },
        "string::reserve out of memory");
}

} // namespace
