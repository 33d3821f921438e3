// Timer bookkeeping over a manual clock: ids, one-shot removal before the
// callback, removal by listener and tag, and listeners whose last holder
// lets go inside their own callback.
#include "uik/timer_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Records each event's tag and then runs the optional action; the destructor bumps deaths so tests
// can see exactly when the last reference went away.
struct Counting : EventListener {
    explicit Counting(int* deaths = nullptr) : deaths(deaths) {}
    ~Counting() override {
        if (deaths)
            ++*deaths;
    }
    void onEvent(IBase* event) override {
        tags.push_back(asTimerEvent(event)->getTag());
        if (action)
            action();
    }
    int* deaths;
    std::vector<void*> tags;
    std::function<void()> action;
};

class TimerTest : public ::testing::Test {
protected:
    ManualTimerClock clock;
    // Declared after clock so the clock is built before the manager that holds its address and
    // outlives it on teardown.
    TimerManager timers{&clock};
};

// Distinct non-null tags from small integers; they are only compared, never followed.
void* tag(int n) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(n));
}

// Ids come out 0, 1, 2 in call order; the same listener and tag twice arms two timers that both
// fire at 10, and one-shots leave nothing counted or armed once fired.
TEST_F(TimerTest, IdsCountFromZeroAndEveryCallArmsItsOwnTimer) {
    Reference<Counting> l(new Counting);
    EXPECT_EQ(0u, timers.add(10, l, tag(1), false));
    EXPECT_EQ(1u, timers.add(10, l, tag(1), false));
    EXPECT_EQ(2u, timers.add(30, l, tag(2), false));
    clock.advance(10);
    EXPECT_EQ((std::vector<void*>{tag(1), tag(1)}), l->tags);
    clock.advance(20);
    EXPECT_EQ(3u, l->tags.size());
    EXPECT_EQ(0u, timers.count());
    EXPECT_EQ(0u, clock.armedCount());
}

TEST_F(TimerTest, OneShotIsGoneInsideItsCallbackAndMayReArm) {
    Reference<Counting> l(new Counting);
    std::vector<bool> seenLive;
    int rearms = 0;
    // The one-shot is removed before its callback runs, so has() is false inside it; rearms 0 and
    // 1 add a new timer and 2 does not, giving three firings within the 100 ticks.
    l->action = [&] {
        seenLive.push_back(timers.has(l, tag(7)));
        if (rearms++ < 2)
            timers.add(5, l, tag(7), false);
    };
    unsigned int first = timers.add(5, l, tag(7), false);
    clock.advance(100);
    EXPECT_EQ((std::vector<bool>{false, false, false}), seenLive);
    EXPECT_FALSE(timers.has(l, tag(7)));
    // The fired one-shot id is unknown now and must not hit a later timer.
    unsigned int later = timers.add(5, l, tag(8), false);
    timers.removeById(first);
    EXPECT_TRUE(timers.has(l, tag(8)));
    timers.removeById(later);
    EXPECT_EQ(0u, timers.count());
}

TEST_F(TimerTest, RemoveTakesExactlyTheListenersTimersUnderThatTag) {
    Reference<Counting> a(new Counting), b(new Counting);
    // Three repeating timers for a with no tag, one for a with tag 1, one for b; remove(a,
    // nullptr) takes exactly the three.
    for (int i = 0; i < 3; ++i)
        timers.add(10, a, nullptr, true);
    timers.add(10, a, tag(1), true);
    timers.add(10, b, nullptr, true);
    timers.remove(a, nullptr);
    EXPECT_FALSE(timers.has(a, nullptr));
    EXPECT_TRUE(timers.has(a, tag(1)));
    EXPECT_TRUE(timers.has(b, nullptr));
    // Every 10 ticks over 25 fire twice, at 10 and 20, for each of the two timers left.
    clock.advance(25);
    EXPECT_EQ(2u, a->tags.size());
    EXPECT_EQ(2u, b->tags.size());
    timers.remove(a, tag(9)); // none: nothing happens
    EXPECT_EQ(2u, timers.count());
}

TEST_F(TimerTest, ListenerHeldOnlyByTheManagerLivesThroughItsCallback) {
    int deaths = 0;
    // The manager's Reference is the only one, so it is destroyed right after its one-shot
    // callback returns, not during it.
    Counting* oneShot = new Counting(&deaths);
    oneShot->action = [&] { EXPECT_EQ(0, deaths); };
    timers.add(1, oneShot, nullptr, false);
    clock.advance(1);
    EXPECT_EQ(1, deaths);

    Counting* repeating = new Counting(&deaths);
    unsigned int id = timers.add(1, repeating, nullptr, true);
    repeating->action = [&] {
        // The listener still survives until its callback returns; advance(3) fires it only once
        // since it removed itself.
        timers.removeById(id); // drops the manager's only reference
        EXPECT_EQ(1, deaths);
    };
    clock.advance(3);
    EXPECT_EQ(2, deaths);
    EXPECT_EQ(0u, clock.armedCount());
}

TEST_F(TimerTest, UnknownNumberStopsThePlatformTimer) {
    // Arms a platform timer number the manager never handed out; when it fires the manager disarms
    // it.
    clock.arm(42, 5);
    clock.advance(5);
    EXPECT_EQ(0u, clock.armedCount());
}

TEST_F(TimerTest, CounterWrapSkipsZeroAndLiveNumbers) {
    Reference<Counting> l(new Counting);
    // Per the comments below, an id is the platform number minus one, so the number is set to just
    // below each value wanted.
    timers.setCounter(0);
    unsigned int live = timers.add(10, l, nullptr, true); // number 1, id 0
    timers.setCounter(0xFFFFFFFEu);
    EXPECT_EQ(0xFFFFFFFEu, timers.add(10, l, nullptr, true)); // number 0xFFFFFFFF
    unsigned int wrapped = timers.add(10, l, nullptr, true);
    EXPECT_NE(0xFFFFFFFFu, wrapped);
    EXPECT_NE(live, wrapped);
    EXPECT_EQ(1u, wrapped); // number 2: 0 and the live 1 are skipped
    EXPECT_EQ(3u, timers.count());
}

} // namespace
