// A table's object limit on every path that brings objects: notices that
// arrive inside another notice (a listener that runs a message loop), load
// batches and lookups that meet notices, and the user's Show All, which
// lasts only while a table window shows the table.
#include "table_map_fixture.h"

#include "data/object_budget.h"
#include "uik/provider.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace maptest;

namespace {

class MapLimitTest : public TableMapTest {
protected:
    // A table of three objects under a limit of three, shown.
    void openAtLimit() {
        openAgain();
        map->setMaxObjects(3, "too many objects");
        fill(3);
        watch();
        errors->take();
    }
    void notify(std::vector<kx::message> const& records) {
        device->notifyRecords(device->subscriber(), records);
    }
};

// Told of the event of one kind and id, it runs what a listener's message
// loop lets in meanwhile (a notice, the replies of the device), once.
struct Nest {
    unsigned int kind, id;
    std::function<void()> inside;
};

class RunsInside : public EventListener {
public:
    void onEvent(IBase* event) override {
        ContainerEvent* e = asContainerEvent(event);
        for (Nest& nest : nests) {
            if (nest.kind != e->getKind() || nest.id != e->getArg() || !nest.inside)
                continue;
            std::function<void()> inside;
            inside.swap(nest.inside);
            inside();
        }
    }
    std::vector<Nest> nests;
};

// However notices nest, each is taken whole and in the order the device
// sent them, and the limit holds: a notice inside another waits until that
// one is taken.
TEST_F(MapLimitTest, NoticesInsideNoticesWaitTheirTurnAndKeepToTheLimit) {
    struct Inner {
        unsigned int kind, id;
        std::vector<kx::message> records;
    };
    struct Case {
        char const* what;
        std::vector<kx::message> outer;
        std::vector<Inner> inners;
        std::vector<unsigned int> left;
        bool tooMany;
        char const* tenIs; // the name the object 10 ends with, or null
    };
    // Frees two places and takes both again.
    std::vector<kx::message> const twoForTwo = {removal(1), removal(2), named(10, "ten"),
                                                named(11, "eleven")};
    Case const cases[] = {
        {"an addition inside an addition",
         twoForTwo,
         {{CONTAINER_ADDED, 10, {named(20, "twenty")}}},
         {3, 10, 11},
         true,
         nullptr},
        {"an addition inside a removal",
         twoForTwo,
         {{CONTAINER_REMOVED, 1, {named(20, "twenty")}}},
         {3, 10, 11},
         true,
         nullptr},
        {"a removal inside that makes room",
         twoForTwo,
         {{CONTAINER_ADDED, 10, {removal(3), named(20, "twenty")}}},
         {10, 11, 20},
         false,
         nullptr},
        {"nested twice",
         {removal(1), named(10, "ten")},
         {{CONTAINER_ADDED, 10, {removal(2), named(11, "eleven")}},
          {CONTAINER_REMOVED, 2, {named(20, "twenty")}}},
         {3, 10, 11},
         true,
         nullptr},
        {"a change inside comes after the outer's changes",
         {removal(1), named(10, "a"), named(10, "c")},
         {{CONTAINER_ADDED, 10, {named(10, "b")}}},
         {2, 3, 10},
         false,
         "b"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        openAtLimit();
        Reference<RunsInside> inside(new RunsInside);
        for (Inner const& inner : c.inners) {
            std::vector<kx::message> records = inner.records;
            inside->nests.push_back(
                Nest{inner.kind, inner.id, [this, records] { notify(records); }});
        }
        map->addListener(inside);
        notify(c.outer);
        settle();
        EXPECT_EQ(c.left, ids());
        EXPECT_EQ(c.tooMany ? "too many objects" : "",
                  std::string(map->getStatus(nullptr).c_str()));
        EXPECT_EQ(c.tooMany ? 1u : 0u, errors->take().size());
        if (c.tenIs) {
            EXPECT_EQ(string(c.tenIs), item(map->find(10))->name);
        }
        map->removeListener(inside);
        map->removeListener(events);
    }
}

// Looks an object up by id through the provider registry.
struct Consumer : IObjectConsumer {
    void consume(IBase* object) override { got.push_back(object); }
    std::vector<IBase*> got;
};

// A load's batches count what notices brought meanwhile, and neither a
// batch nor a lookup's answer is taken inside a notice, nor a notice inside
// a batch: the limit holds wherever they meet.
TEST_F(MapLimitTest, LoadsLookupsAndNoticesThatMeetKeepToTheLimit) {
    Reference<RunsInside> inside(new RunsInside);
    Reference<Consumer> consumer(new Consumer);
    // The device's table becomes these objects without telling the map.
    auto quietly = [this](std::vector<unsigned int> const& held) {
        device->clearObjects();
        for (unsigned int id : held) {
            kx::message r = record(("n" + std::to_string(id)).c_str(), id);
            device->setObject(id, r, false);
        }
    };
    struct Case {
        char const* what;
        std::function<void()> run;
        std::vector<unsigned int> left;
        bool tooMany;
    } const cases[] = {
        {"a notice between a load's batches",
         [&] {
             notify({removal(3)});
             quietly({1, 2, 4, 5, 6});
             device->pageSize = 2;
             bool told = false;
             device->afterGetAll = [&, told]() mutable {
                 if (!told)
                     notify({named(20, "twenty")});
                 told = true;
             };
             map->load(0);
         },
         {1, 2, 20},
         true},
        {"a load's batch inside a notice",
         [&] {
             quietly({2, 30, 31});
             map->load(0);
             inside->nests = {{CONTAINER_REMOVED, 1, [&] { settle(); }}};
             notify({removal(1), named(10, "ten")});
         },
         {2, 10, 30},
         true},
        {"a notice inside a load's batch",
         [&] {
             notify({removal(2), removal(3)});
             quietly({1, 2, 3, 4});
             inside->nests = {{CONTAINER_ADDED, 2, [&] { notify({named(20, "twenty")}); }}};
             map->load(0);
         },
         {1, 2, 3},
         true},
        {"a lookup's answer inside a notice",
         [&] {
             kx::message quiet = named(4, "quiet");
             device->setObject(4, quiet, false);
             lookupObject(map->getProviderName(), "", 4, consumer);
             inside->nests = {{CONTAINER_REMOVED, 1, [&] { settle(); }}};
             notify({removal(1), named(10, "ten")});
         },
         {2, 3, 10},
         false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        openAtLimit();
        inside->nests.clear();
        consumer->got.clear();
        map->addListener(inside);
        c.run();
        settle();
        EXPECT_EQ(c.left, ids());
        EXPECT_EQ(c.tooMany ? "too many objects" : "",
                  std::string(map->getStatus(nullptr).c_str()));
        EXPECT_EQ(c.tooMany ? 1u : 0u, errors->take().size());
        map->removeListener(inside);
        map->removeListener(events);
    }
}

// Show All lasts while a table window shows the table. When the last one
// closes, the limit is back whatever else still follows the table (forms on
// its rows, a choice list of them, the table's own Show All load still
// running): the rows past the limit go, as a load stopped at the limit lets
// them go, and the status says so.
TEST_F(MapLimitTest, ShowAllEndsWithTheLastTableWindowWhateverStaysOpen) {
    struct Case {
        char const* what;
        bool ordered;
        bool forms;        // forms on a row within the limit and one past it
        bool choiceList;   // a passive listener, as a field's list of rows
        bool secondWindow; // another table window that closes last
        bool whileLoading; // the window closes before Show All's load ends
    } const cases[] = {
        {"nothing else open", false, false, false, false, false},
        {"forms stay open", false, true, false, false, false},
        {"forms stay open on an ordered table", true, true, false, false, false},
        {"a choice list stays", false, false, true, false, false},
        {"another table window closes last", false, true, false, true, false},
        {"closed while Show All's load runs", false, true, false, false, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        openAgain();
        if (c.ordered) {
            map = nullptr;
            map = createOrderedObjectMap(makeItem, PATH, true, true, 0);
            map->addErrorListener(errors);
        }
        map->setMaxObjects(3, "too many objects");
        unsigned long long heldBefore = objectBytesHeld();
        fill(3);
        watch();
        unsigned long long heldAtLimit = objectBytesHeld();
        fill(8); // ids 4 to 11, past the limit
        settle();
        Reference<EventLog> second(new EventLog);
        if (c.secondWindow)
            map->addListener(second);
        map->reload(); // Show All
        settle();
        ASSERT_EQ(11u, ids().size());
        Reference<EventLog> within(new EventLog), past(new EventLog), choices(new EventLog);
        Reference<IObject> pastRow(map->find(9));
        if (c.forms) {
            map->addListener(map->find(2), within);
            map->addListener(pastRow, past);
        }
        if (c.choiceList)
            map->asWatch()->addPassiveListener(choices);
        if (c.whileLoading) {
            fill(2); // ids 12 and 13, told by notices
            map->reload();
        }
        errors->take();
        map->removeListener(events);
        if (c.secondWindow) {
            settle();
            EXPECT_EQ(11u, ids().size()) << "another window still shows the table whole";
            map->removeListener(second);
        }
        settle();
        EXPECT_EQ((std::vector<unsigned int>{1, 2, 3}), ids());
        EXPECT_EQ(string("too many objects"), map->getStatus(nullptr));
        EXPECT_EQ((std::vector<Seen>{{CONTAINER_ERROR, kx::ERROR_TOOMANY, false}}), errors->take());
        EXPECT_EQ(heldAtLimit, objectBytesHeld()) << "the rows past the limit were let go";
        if (c.forms) {
            EXPECT_EQ((std::vector<Seen>{{CONTAINER_REMOVED, 9, false}}), past->take());
            EXPECT_FALSE(pastRow->hasID());
            EXPECT_EQ(0u, within->count(CONTAINER_REMOVED));
            map->removeListener(map->find(2), within);
            map->removeListener(pastRow, past);
        }
        if (c.choiceList) {
            EXPECT_EQ(CONTAINER_ALL_CHANGED, choices->seen.back().kind) << "told to read again";
            map->asWatch()->removePassiveListener(choices);
        }
        map = nullptr;
        EXPECT_EQ(heldBefore, objectBytesHeld());
    }
}

// Notices held while a listener's message loop runs keep at most the
// credit the device had: a device that sends past it has what it sent
// beyond let go, and a load then brings the table in step with it.
TEST_F(MapLimitTest, HeldNoticesKeepToTheCreditAndALoadMakesUpForTheRest) {
    fill(3);
    watch();
    std::vector<std::vector<kx::message>> batches(3);
    for (unsigned int id = 100; id < 1300; ++id) {
        kx::message r = named(id, "late");
        device->setObject(id, r, false);
        batches[(id - 100) / 400].push_back(r);
    }
    Reference<RunsInside> inside(new RunsInside);
    inside->nests = {{CONTAINER_ADDED, 10, [&] {
                          for (std::vector<kx::message> const& batch : batches)
                              notify(batch);
                      }}};
    map->addListener(inside);
    unsigned int loads = device->getAllsReceived;
    kx::message ten = named(10, "ten");
    device->setObject(10, ten, false);
    notify({ten});
    EXPECT_EQ(4u + 800u, ids().size()) << "the first two held notices";
    EXPECT_EQ(loads + 1, device->getAllsReceived) << "the notice past the credit owes a load";
    settle();
    EXPECT_EQ(device->objects().size(), ids().size());
    EXPECT_TRUE(map->getStatus(nullptr).empty());
    map->removeListener(inside);
}

} // namespace
