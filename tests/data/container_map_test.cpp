// Container maps against an in-process table: one map per sub-id, made on
// demand with the settings of that moment and reached by open and
// unsubscribe, plain or ordered.
#include "map_test_util.h"

#include "data/container_map.h"

using namespace maptest;

namespace {

unsigned int const TABLE = 13;
unsigned int const PATH[] = {0, TABLE, 0xFFFFFFFFu};

class ContainerMapTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        device = new TableHandler(TABLE);
        containers = createContainerMap(makeItem, PATH, true);
        events = new EventLog;
    }
    void TearDown() override {
        containers = nullptr;
        device = nullptr;
        MapTest::TearDown();
    }
    // The requests of a command, by the sub-id hop they carried.
    std::vector<unsigned int> hopsOf(unsigned int command) {
        std::vector<unsigned int> hops;
        for (kx::message const& r : device->requests)
            if (r.getU32(kx::SYS_CMD, 0) == command)
                hops.push_back(r.getU32Array(kx::SYS_TO)[0]);
        return hops;
    }

    Reference<TableHandler> device;
    Reference<ContainerMap> containers;
    Reference<EventLog> events;
};

TEST_F(ContainerMapTest, OneSharedMapPerSubId) {
    ObjectMap* three = containers->getMap(3);
    EXPECT_EQ(three, containers->getMap(3));
    ObjectMap* four = containers->getMap(4);
    EXPECT_NE(three, four);
    EXPECT_EQ(3u, three->getScopeValue());
    EXPECT_FALSE(three->isOrdered());
    EXPECT_TRUE(three->isAddEnabled());
    // Both are registered under the base path.
    EXPECT_NE(nullptr, getObjectMap(PATH));
    three->load(0);
    four->load(0);
    settle();
    EXPECT_EQ((std::vector<unsigned int>{3, 4}), hopsOf(kx::CMD_GETALL));

    Reference<ContainerMap> ordered(createOrderedContainerMap(makeItem, PATH, false));
    EXPECT_TRUE(ordered->getMap(1)->isOrdered());
    EXPECT_FALSE(ordered->getMap(1)->isAddEnabled());
}

TEST_F(ContainerMapTest, SettingsReachOnlyMapsMadeLater) {
    ObjectMap* early = containers->getMap(1);
    containers->setRefresh(1000, 0);
    containers->setDefaultRefreshFilter(9);
    ObjectMap* late = containers->getMap(2);
    early->addListener(events);
    late->addListener(events);
    clock.advance(2000);
    std::vector<kx::message> loads;
    for (kx::message const& r : device->requests)
        if (r.getU32(kx::SYS_CMD, 0) == kx::CMD_GETALL)
            loads.push_back(r);
    // Only the later map polls, at once and every second, with its filter.
    ASSERT_EQ(3u, loads.size());
    for (kx::message const& load : loads) {
        EXPECT_EQ(2u, load.getU32Array(kx::SYS_TO)[0]);
        EXPECT_EQ(9u, load.getU32(kx::STD_REFRESHFILTER, 0));
    }
    early->load(0);
    settle();
    EXPECT_EQ(5u, device->requests.back().getU32(kx::STD_REFRESHFILTER, 0));
    early->removeListener(events);
    late->removeListener(events);
}

TEST_F(ContainerMapTest, OpenAndUnsubscribeReachEveryMap) {
    containers->getMap(5);
    containers->getMap(6);
    containers->open();
    containers->getMap(7);
    settle();
    EXPECT_EQ((std::vector<unsigned int>{5, 6, 7}), hopsOf(kx::CMD_SUBSCRIBE));
    containers->unsubscribe();
    settle();
    EXPECT_EQ((std::vector<unsigned int>{5, 6, 7}), hopsOf(kx::CMD_UNSUBSCRIBE));
    containers->getMap(8);
    settle();
    EXPECT_EQ(3u, hopsOf(kx::CMD_SUBSCRIBE).size());
}

} // namespace
