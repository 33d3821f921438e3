// The crash report's frame-pointer walk over a fake stack: an intact chain
// gives its return addresses innermost first, and each way a damaged chain
// can point (back down, outside the stack, out of line, across its top)
// ends the walk without reading there.
#include "link/frame_chain.h"

#include <gtest/gtest.h>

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

} // namespace
