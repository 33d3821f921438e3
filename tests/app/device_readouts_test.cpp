// The simulated device's clock and resource objects as the dashboard holds
// them: object holders subscribed over a logged-in link hear of each new
// second from the device's notices alone (the time, the processor load and
// the uptime move on), not in between, and no more once they unsubscribed.
// The device's clock is the test's.
#include "base/keys.h"
#include "base/member.h"
#include "data/admin_link.h"
#include "data/field_kinds.h"
#include "data/object_holder.h"
#include "devsim/core/system_service.h"

#include <gtest/gtest.h>

namespace {

// These paths are the ones the device log names as 24.0 and 24.2 when they are subscribed.
unsigned int const CLOCK_PATH[] = {24, 0, PATH_END};
unsigned int const RESOURCES_PATH[] = {24, 2, PATH_END};
// The uptime the service starts from; each second of device time adds one, so after three seconds
// it reads UP_AT_START + 3.
unsigned int const UP_AT_START = 1000;

// The fields the dashboard shows: the clock's time, or the resources' load
// and uptime.
class Readout : public IObject {
public:
    explicit Readout(bool isClock) : m_isClock(isClock) {}
    IPacker* getPacker() override { return m_isClock ? clockPacker() : resourcesPacker(); }
    unsigned int first = 0, uptime = 0;

private:
    // Each pair maps a field index (0 for first, 1 for uptime) to a device key, and its element is
    // numbered i + 1 in list order. For the resources, element 1 carries the load into first and
    // element 2 the uptime into uptime.
    static IPacker* packerOf(std::vector<std::pair<unsigned int, kx::u32_id>> const& fields) {
        Readout probe(false);
        // Offsets are taken from the IObject base, because that is the pointer the packer is
        // given.
        char* base = reinterpret_cast<char*>(static_cast<IObject*>(&probe));
        unsigned int* places[] = {&probe.first, &probe.uptime};
        IPacker* packer = createPacker();
        for (unsigned int i = 0; i < fields.size(); ++i) {
            member field;
            init(field, (unsigned int)(reinterpret_cast<char*>(places[fields[i].first]) - base),
                 mbr_type_generic(4));
            packer->add(i + 1, createU32Element(field, fields[i].second));
            destroy(field);
        }
        return packer;
    }
    static IPacker* clockPacker() {
        // Built once, on the first call, and shared by every clock readout.
        static Reference<IPacker> packer(packerOf({{0, devsim::SYSTEM_TIME_KEY}}));
        return packer;
    }
    static IPacker* resourcesPacker() {
        static Reference<IPacker> packer(
            packerOf({{0, devsim::SYSTEM_CPU_KEY}, {1, devsim::SYSTEM_UPTIME_KEY}}));
        return packer;
    }
    bool m_isClock;
};

class DeviceReadoutsTest : public ::testing::Test {
protected:
    void SetUp() override {
        link = linktest::newAdminLink();
        // The service reads the fixture's now, so device time moves only when after() advances it.
        link->device.addService(new devsim::SystemService(UP_AT_START, [this] { return now; }));
        linktest::logInAsAdmin(link);
        ASSERT_TRUE(getLogin()->isLoggedIn());
        // Clock first, resources second: clock(), resources(), holders[1] and the order of
        // told()'s counts all rely on this.
        for (bool isClock : {true, false}) {
            Readout* object = new Readout(isClock);
            objects.push_back(object);
            holders.push_back(
                createObjectHolder(object, isClock ? CLOCK_PATH : RESOURCES_PATH, true));
            heard.push_back(new linktest::Recorder);
            holders.back()->addListener(object, heard.back());
            ASSERT_TRUE(holders.back()->open());
        }
        // Delivers the first reads and the subscriptions before any test runs.
        pump();
    }
    void TearDown() override {
        for (Reference<IObjectHolder>& holder : holders)
            holder->close();
        holders.clear();
        linktest::endAdminLink();
        link = nullptr;
    }
    void pump() { linktest::pumpDevice(link); }
    // Time passes on the device, which then acts on it.
    void after(unsigned long long ms) {
        // now is advanced before the tick, so the device acts on the new time.
        now += ms;
        link->device.tick();
        pump();
    }
    // Returns how many events each recorder got since the last call and then clears them, so each
    // check sees only one step.
    std::vector<size_t> told() {
        std::vector<size_t> counts;
        for (Reference<linktest::Recorder>& recorder : heard) {
            counts.push_back(recorder->events.size());
            recorder->events.clear();
        }
        return counts;
    }
    Readout& clock() { return *objects[0]; }
    Readout& resources() { return *objects[1]; }

    unsigned long long now = 5000000;
    Reference<linktest::DeviceLink> link;
    std::vector<Reference<Readout>> objects;
    std::vector<Reference<IObjectHolder>> holders;
    std::vector<Reference<linktest::Recorder>> heard;
};

TEST_F(DeviceReadoutsTest, SubscribersHearOfEverySecondFromTheNoticesAlone) {
    std::vector<std::string> said = link->deviceLog();
    EXPECT_NE(std::find(said.begin(), said.end(), "system 24.0 subscribed"), said.end());
    EXPECT_NE(std::find(said.begin(), said.end(), "system 24.2 subscribed"), said.end());
    EXPECT_EQ(UP_AT_START, resources().uptime) << "the first read";
    // Drops the events from the first reads.
    told();

    // 999 ms stays inside the first second, so no notice is sent; the next 1 ms completes that
    // second.
    after(999);
    EXPECT_EQ((std::vector<size_t>{0, 0}), told()) << "within the second";
    unsigned int time = clock().first, load = resources().first;
    for (unsigned int second = 1; second <= 3; ++second) {
        after(second == 1 ? 1 : 1000);
        EXPECT_EQ((std::vector<size_t>{1, 1}), told()) << "second " << second;
        EXPECT_EQ(UP_AT_START + second, resources().uptime);
        // The clock counts seconds within a day, so it wraps at 86400.
        EXPECT_EQ((time + second) % 86400, clock().first);
        EXPECT_NE(load, resources().first) << "the load stands still";
        load = resources().first;
    }
    after(500);
    EXPECT_EQ((std::vector<size_t>{0, 0}), told());

    // After the resources holder unsubscribes, only the clock still hears of each second, and the
    // resources' uptime stays at its last value.
    ASSERT_TRUE(holders[1]->unsubscribe());
    pump();
    after(1000);
    EXPECT_EQ((std::vector<size_t>{1, 0}), told()) << "only the clock's subscriber is left";
    EXPECT_EQ(UP_AT_START + 3, resources().uptime);
}

} // namespace
