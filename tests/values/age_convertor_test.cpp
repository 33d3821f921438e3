// The age convertor: ages from the injected device clock, their order by
// the shown value, and the one-second tick that runs only while someone
// listens.
#include "values/age_convertor.h"

#include "values/device_clock.h"
#include "uik/notifier.h"
#include "uik/timer_manager.h"

#include "convertor_test_util.h"

#include <gtest/gtest.h>

namespace {

const unsigned int NOW = 200000;

unsigned int uptime() {
    return NOW;
}

struct Counting : EventListener {
    void onEvent(IBase*) override { ++calls; }
    int calls = 0;
};

// The device clock pinned, and the process timers on a manual clock.
struct AgeFixture : ::testing::Test {
    AgeFixture() : previous(getTimerManager()->getClock()) {
        setDeviceClock(uptime, nullptr);
        getTimerManager()->setClock(&clock);
    }
    ~AgeFixture() override {
        getTimerManager()->setClock(previous);
        setDeviceClock(nullptr, nullptr);
    }
    ManualTimerClock clock;
    ITimerClock* previous;
};

TEST_F(AgeFixture, Texts) {
    Reference<IConvertor> seconds(ageConvertor(1));
    Reference<IConvertor> hundredths(ageConvertor(100));
    const struct {
        IConvertor* conv;
        unsigned int stamp;
        char const* text;
    } cases[] = {
        {seconds, NOW, "00:00:00"},
        {seconds, NOW - 90061, "1d 01:01:01"},
        {seconds, NOW + 61, "00:01:01"},
        {seconds, 0xFFFFFFFFu, ""},
        {hundredths, NOW * 100 - 6100, "00:01:01"},
        {hundredths, 0xFFFFFFFFu, ""},
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.text, str(c.conv->toString(&c.stamp))) << c.stamp;
    unsigned int none = 0xFFFFFFFFu, some = 5;
    EXPECT_FALSE(seconds->hasValue(&none));
    EXPECT_TRUE(seconds->hasValue(&some));
    EXPECT_FALSE(seconds->isValid("00:00:01"));
    seconds->fromString(&some, "7");
    EXPECT_EQ(5u, some);
    EXPECT_EQ("age", str(seconds->describe()));
    Reference<IConvertor> noDivisor(ageConvertor(0));
    EXPECT_EQ("00:00:00", str(noDivisor->toString(&NOW)));
}

TEST_F(AgeFixture, OrderFollowsTheShownAge) {
    Reference<IConvertor> conv(ageConvertor(100));
    // 10 s and 20 s old: the stored values differ by less than the divisor's
    // worth in the other direction, which an order on raw stamps gets wrong.
    unsigned int newer = (NOW - 10) * 100, older = (NOW - 20) * 100 + 99;
    unsigned int ahead = (NOW + 15) * 100, none = 0xFFFFFFFFu;
    EXPECT_TRUE(conv->less(&newer, &ahead));
    EXPECT_TRUE(conv->less(&ahead, &older));
    EXPECT_FALSE(conv->less(&older, &newer));
    EXPECT_TRUE(conv->less(&none, &newer));
    EXPECT_FALSE(conv->less(&newer, &none));
}

TEST_F(AgeFixture, TicksOnlyWhileListened) {
    Reference<IConvertor> conv(ageConvertor(1));
    Notifier* notifier = conv->getNotifier();
    ASSERT_NE(nullptr, notifier);
    Reference<Counting> a(new Counting), b(new Counting);
    notifier->add(a);
    notifier->add(b);
    EXPECT_EQ(1u, clock.armedCount());
    clock.advance(1000);
    EXPECT_EQ(1, a->calls);
    EXPECT_EQ(1, b->calls);
    clock.advance(3000);
    EXPECT_EQ(4, a->calls);
    notifier->remove(a);
    EXPECT_EQ(1u, clock.armedCount());
    clock.advance(1000);
    EXPECT_EQ(4, a->calls);
    EXPECT_EQ(5, b->calls);
    notifier->remove(b);
    EXPECT_EQ(0u, clock.armedCount());
    clock.advance(5000);
    EXPECT_EQ(5, b->calls);
}

// A listener that leaves while it is called must not stop the others, and a
// convertor dropped while ticking leaves no timer behind.
TEST_F(AgeFixture, ListenersMayLeaveAndTheConvertorMayGo) {
    struct Leaving : EventListener {
        void onEvent(IBase*) override {
            ++calls;
            from->remove(this);
        }
        Notifier* from = nullptr;
        int calls = 0;
    };
    Reference<IConvertor> conv(ageConvertor(1));
    Reference<Leaving> leaving(new Leaving);
    Reference<Counting> staying(new Counting);
    leaving->from = conv->getNotifier();
    conv->getNotifier()->add(leaving);
    conv->getNotifier()->add(staying);
    clock.advance(2000);
    EXPECT_EQ(1, leaving->calls);
    EXPECT_EQ(2, staying->calls);
    conv = nullptr;
    EXPECT_EQ(0u, clock.armedCount());
    clock.advance(2000);
    EXPECT_EQ(2, staying->calls);
}

// A listener taken out during a tick is not called later in that tick.
TEST_F(AgeFixture, ListenerRemovedDuringATickIsPassedBy) {
    struct Removing : EventListener {
        void onEvent(IBase*) override { from->remove(other); }
        Notifier* from = nullptr;
        EventListener* other = nullptr;
    };
    Reference<IConvertor> conv(ageConvertor(1));
    Reference<Removing> first(new Removing);
    Reference<Counting> second(new Counting);
    first->from = conv->getNotifier();
    first->other = second;
    conv->getNotifier()->add(first);
    conv->getNotifier()->add(second);
    clock.advance(1000);
    EXPECT_EQ(0, second->calls);
    conv->getNotifier()->remove(first);
}

} // namespace
