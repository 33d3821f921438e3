// The device clock between fetches: the boot time's arithmetic (64 bits,
// jiffies or uptime, the fresh-device rule), and the tracker's rhythm on a
// manual clock: four device updates used as they come, the fifth starting, then 60 local ticks,
// a refresh, and the next notification starting the next minute.
#include "app/uptime_tracker.h"

#include "gen/ctype.h"
#include "gen/model_helpers.h"
#include "link/link_test_util.h"
#include "log_capture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct BootCase {
    char const* what;
    unsigned long long seconds;
    unsigned int millis;
    unsigned int uptime;
    unsigned int jiffies;
    bool hasJiffies;
    unsigned long long expected;
    bool cacheable;
};

// Each row gives the expected boot time in hundredths of a second, with millis divided by ten. For
// the first row that is now*100 + 470/10 - 49000, so jiffies win over the 500 s of uptime. With
// uptime 2 the result is now*100, with the 990 ms dropped, and the flag says not to cache it.
TEST(DeviceBootTime, ComesFromJiffiesOrUptimeInSixtyFourBits) {
    unsigned long long const now = 1800000000ull; // past the u32 range in hundredths
    BootCase const cases[] = {
        {"jiffies used when present", now, 470, 500, 49000, true, now * 100 + 47 - 49000, true},
        {"uptime x 100 without jiffies", now, 470, 500, 0, false, now * 100 + 47 - 50000, true},
        // 50 days up: uptime x 100 no longer fits 32 bits.
        {"long uptime does not wrap", now, 0, 4320000, 0, false, now * 100 - 432000000ull, true},
        {"uptime 2 is fresh: now, not cached", now, 990, 2, 200, true, now * 100, false},
        {"uptime 0 is fresh", now, 0, 0, 0, false, now * 100, false},
        {"uptime 3 is cached", now, 0, 3, 0, false, now * 100 - 300, true},
    };
    for (BootCase const& c : cases) {
        // The flag starts at the opposite of the expected value, so the check below proves
        // bootTimeAt writes it either way and does not just leave it alone.
        bool cacheable = !c.cacheable;
        WallClock clock = {c.seconds, c.millis};
        EXPECT_EQ(bootTimeAt(clock, c.uptime, c.jiffies, c.hasJiffies, cacheable), c.expected)
            << c.what;
        EXPECT_EQ(cacheable, c.cacheable) << c.what;
    }
}

// An owner that records what the tracker asks of it.
class RecordingOwner : public IObjectOwner {
public:
    // Only the latest listener is kept, and every add is counted through the comma expression.
    void addListener(IObject*, EventListener* l) override { listener = l, ++adds; }
    // The stored listener is cleared only when it is the one passed, but every call is counted.
    void removeListener(IObject*, EventListener* l) override {
        if (listener == l)
            listener = nullptr;
        ++removes;
    }
    void commit(IObject*, EventListener*) override {}
    // Each refresh records the filter it was given; the rhythm test expects exactly one refresh,
    // with filter 0.
    void refresh(IObject*, unsigned int filter) override { refreshes.push_back(filter); }
    string getProviderName() override { return "resources"; }
    void changed(IObject*) override {}
    // The event goes only to a listener that is still registered, so a notification sent while the
    // tracker is not listening has no effect, and the test can tell the two phases apart this way.
    void notify() {
        Reference<IBase> event(createEvent());
        if (listener)
            listener->onEvent(event);
    }

    EventListener* listener = nullptr;
    int adds = 0;
    int removes = 0;
    std::vector<unsigned int> refreshes;
};

// At 1800000000 s and 0 ms, boot times in hundredths count down from 180000000000.
WallClock fixedClock() {
    return WallClock{1800000000ull, 0};
}

class UptimeTrackerTest : public ::testing::Test {
protected:
    // The owner is set before the tracker is attached, so the listener the tracker adds is the one
    // RecordingOwner records.
    void make(bool withJiffies) {
        type.reset(ctype());
        uptimeSlot = new NumberSlot("Uptime", 3);
        type->add(*uptimeSlot);
        if (withJiffies) {
            jiffiesSlot = new NumberSlot("jiffies", 4);
            type->add(*jiffiesSlot);
        }
        ASSERT_TRUE(type->realize());
        object = type->create();
        owner = new RecordingOwner;
        object->setOwner(owner);
        attachUptimeTracker(object);
        ASSERT_NE(getUptimeTracker(), nullptr);
    }
    // The tracker is released and the wall clock source is reset, so no tracker or fixed clock
    // carries over into the next test.
    void TearDown() override {
        releaseUptimeTracker();
        setWallClockSource(nullptr);
        object = nullptr;
    }
    // These return references into the object's slots, so the test can both seed the values and
    // read what the tracker writes; jiffies() needs make(true).
    unsigned int& uptime() { return NumberSlot::at(object.get(), uptimeSlot); }
    unsigned int& jiffies() { return NumberSlot::at(object.get(), jiffiesSlot); }

    // Time moves only on advance, so each one-second tick falls exactly where the test advances
    // the clock.
    linktest::ManualClock clock;
    std::unique_ptr<CType> type;
    NumberSlot* uptimeSlot = nullptr;
    NumberSlot* jiffiesSlot = nullptr;
    Reference<IObject> object;
    Reference<RecordingOwner> owner;
};

// Uptime starts at 1000 and jiffies at 100000. Each one-second tick adds 1 and 100, so 59 ticks
// give 1059 and 105900. The 60th tick refreshes with filter 0 and listens again, and the clock
// stays idle until the next notification.
TEST_F(UptimeTrackerTest, TicksAMinuteAfterFiveUpdatesThenRefreshesAndWaitsForTheNext) {
    make(true);
    uptime() = 1000, jiffies() = 100000;
    for (int i = 0; i < 4; ++i)
        owner->notify();
    clock.advance(3000);
    EXPECT_EQ(uptime(), 1000u) << "the first updates are the device's alone";
    EXPECT_NE(owner->listener, nullptr);
    owner->notify(); // the fifth stops listening and starts ticking
    EXPECT_EQ(owner->listener, nullptr);
    clock.advance(59 * 1000);
    EXPECT_EQ(uptime(), 1059u);
    EXPECT_EQ(jiffies(), 105900u);
    EXPECT_TRUE(owner->refreshes.empty());
    clock.advance(1000);
    EXPECT_EQ(uptime(), 1060u);
    EXPECT_EQ(owner->refreshes, std::vector<unsigned int>{0u});
    EXPECT_NE(owner->listener, nullptr) << "listening again for the fetched object";
    clock.advance(5000);
    EXPECT_EQ(uptime(), 1060u) << "no timer until the next notification";
    owner->notify(); // the sixth, the refreshed object: the next minute starts at once
    clock.advance(1000);
    EXPECT_EQ(uptime(), 1061u);
    EXPECT_EQ(getUptimeTracker()->notifications(), 6u);
}

// With no jiffies slot, boot time comes from uptime x 100: uptime 500 gives 180000000000 - 50000.
// Uptime 1 counts as fresh, so the boot time is just now.
TEST_F(UptimeTrackerTest, WithoutJiffiesOnlyUptimeAdvancesAndBootTimeUsesIt) {
    make(false);
    setWallClockSource(fixedClock);
    EXPECT_FALSE(getUptimeTracker()->hasJiffies());
    uptime() = 1;
    EXPECT_EQ(getDeviceBootTime(), 180000000000ull) << "a fresh device: now";
    uptime() = 0xFFFFFFFFu; // wraps as the device's counter does
    for (int i = 0; i < 5; ++i)
        owner->notify();
    clock.advance(1000);
    // One tick from 0xFFFFFFFF wraps the unsigned counter to 0.
    EXPECT_EQ(getDeviceUptime(), 0u);
    uptime() = 500;
    EXPECT_EQ(getDeviceBootTime(), 180000000000ull - 50000);
    uptime() = 900;
    EXPECT_EQ(getDeviceBootTime(), 180000000000ull - 50000) << "cached once above 2 s";
}

// The fifth notification armed the tick timer. Release disarms exactly one timer and removes the
// listener, and getDeviceUptime reads 0 afterwards.
TEST_F(UptimeTrackerTest, ReleaseStopsTickingAndListening) {
    make(true);
    for (int i = 0; i < 5; ++i)
        owner->notify();
    unsigned int armed = clock.clock.armedCount();
    releaseUptimeTracker();
    EXPECT_EQ(clock.clock.armedCount(), armed - 1);
    EXPECT_EQ(owner->listener, nullptr);
    EXPECT_EQ(getDeviceUptime(), 0u);
}

// A null object leaves no tracker, and the reason is written to the log.
TEST(UptimeTrackerAttach, ObjectWithoutTypeGetsNoTrackerAndALogLine) {
    LogCapture log;
    attachUptimeTracker(nullptr);
    EXPECT_EQ(getUptimeTracker(), nullptr);
    EXPECT_TRUE(log.contains("no resource object"));
}

} // namespace
