// The crash report's frame-pointer walk over a fake stack: an intact chain
// gives its return addresses innermost first, and each way a damaged chain
// can point (back down, outside the stack, out of line, across its top)
// ends the walk without reading there. Return addresses are told from other
// words by the call instruction just before them.
#include "link/frame_chain.h"

#include <gtest/gtest.h>

#include <string.h>

#include <vector>

namespace {

unsigned int const WORDS = 16;

// Three frames at words 2, 6 and 10; the outermost saved frame pointer is 0.
struct FakeStack {
    uintptr_t words[WORDS] = {};
    FakeStack() {
        link(2, 6, 0x1111);
        link(6, 10, 0x2222);
        words[10] = 0;
        words[11] = 0x3333;
    }
    uintptr_t at(unsigned int i) const { return reinterpret_cast<uintptr_t>(&words[i]); }
    void link(unsigned int frame, unsigned int caller, uintptr_t returnAddress) {
        words[frame] = at(caller);
        words[frame + 1] = returnAddress;
    }
    StackSpan span() const { return StackSpan{at(0), at(0) + sizeof words}; }
    std::vector<uintptr_t> walk(uintptr_t from, unsigned int most = 32) const {
        uintptr_t returns[32];
        unsigned int n = walkFrameChain(from, span(), returns, most);
        return std::vector<uintptr_t>(returns, returns + n);
    }
};

TEST(FrameChain, WalksAnIntactChainAndStopsAtDamage) {
    struct Case {
        char const* what;
        void (*damage)(FakeStack&);
        std::vector<uintptr_t> expected;
    };
    Case const cases[] = {
        {"intact", [](FakeStack&) {}, {0x1111, 0x2222, 0x3333}},
        {"points back down", [](FakeStack& s) { s.words[10] = s.at(2); }, {0x1111, 0x2222, 0x3333}},
        {"points at itself", [](FakeStack& s) { s.words[6] = s.at(6); }, {0x1111, 0x2222}},
        {"points past the top",
         [](FakeStack& s) { s.words[6] = s.at(0) + 4096; },
         {0x1111, 0x2222}},
        {"straddles the top", [](FakeStack& s) { s.words[6] = s.at(WORDS - 1); }, {0x1111, 0x2222}},
        {"out of line", [](FakeStack& s) { s.words[6] = s.at(10) + 1; }, {0x1111, 0x2222}},
        {"return address 0", [](FakeStack& s) { s.words[7] = 0; }, {0x1111}},
    };
    for (Case const& c : cases) {
        FakeStack stack;
        c.damage(stack);
        EXPECT_EQ(c.expected, stack.walk(stack.at(2))) << c.what;
    }
}

TEST(FrameChain, StartOutsideTheStackOrNoRoomGivesNothingMore) {
    FakeStack stack;
    EXPECT_TRUE(stack.walk(0).empty());
    EXPECT_TRUE(stack.walk(stack.at(0) - sizeof(uintptr_t)).empty());
    EXPECT_TRUE(stack.walk(stack.at(0) + 1).empty());
    EXPECT_EQ((std::vector<uintptr_t>{0x1111, 0x2222}), stack.walk(stack.at(2), 2));
    EXPECT_TRUE(stack.walk(stack.at(2), 0).empty());
}

TEST(FrameChain, ReturnAddressesFollowCallInstructions) {
    struct Case {
        char const* what;
        std::vector<unsigned char> before; // the bytes just before the address
        bool call;
    };
    Case const cases[] = {
        {"relative call", {0xE8, 0x10, 0x20, 0x00, 0x00}, true},
        {"call eax", {0xFF, 0xD0}, true},
        {"call r8 (with its prefix)", {0x41, 0xFF, 0xD0}, true},
        {"call [eax]", {0xFF, 0x10}, true},
        {"call [ebp+8]", {0xFF, 0x55, 0x08}, true},
        {"call [esp]", {0xFF, 0x14, 0x24}, true},
        {"call [esp+4]", {0xFF, 0x54, 0x24, 0x04}, true},
        {"call [address]", {0xFF, 0x15, 0x00, 0x10, 0x40, 0x00}, true},
        {"call [eax+disp32]", {0xFF, 0x90, 0x00, 0x01, 0x00, 0x00}, true},
        {"call [esp+disp32]", {0xFF, 0x94, 0x24, 0x00, 0x01, 0x00, 0x00}, true},
        {"jmp eax", {0xFF, 0xE0}, false},
        {"push [ebp+8]", {0xFF, 0x75, 0x08}, false},
        {"relative jmp", {0xE9, 0x10, 0x20, 0x00, 0x00}, false},
        {"call [ebp+8] cut short", {0xFF, 0x55}, false},
        {"plain data", {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE}, false},
    };
    for (Case const& c : cases) {
        // The bytes after padding, the address just after them and still
        // inside the code.
        unsigned char code[16];
        memset(code, 0x90, sizeof code);
        unsigned int at = sizeof code - 1 - static_cast<unsigned int>(c.before.size());
        memcpy(code + at, c.before.data(), c.before.size());
        code[sizeof code - 1] = 0xC3;
        uintptr_t low = reinterpret_cast<uintptr_t>(code);
        CodeSpan span{low, low + sizeof code};
        EXPECT_EQ(c.call, followsCall(low + sizeof code - 1, span)) << c.what;
    }
    // Addresses outside the code, and one with no room for a call before it.
    unsigned char code[16] = {0xE8, 0, 0, 0, 0, 0x90, 0x90, 0x90,
                              0xE8, 0, 0, 0, 0, 0x90, 0x90, 0x90};
    uintptr_t low = reinterpret_cast<uintptr_t>(code);
    CodeSpan span{low, low + sizeof code};
    EXPECT_TRUE(followsCall(low + 5, span));
    EXPECT_FALSE(followsCall(low + 13, CodeSpan{low + 9, low + sizeof code}));
    EXPECT_FALSE(followsCall(low + sizeof code, span));
    EXPECT_FALSE(followsCall(low - 1, span));
}

} // namespace
