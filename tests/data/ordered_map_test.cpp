// The ordered map's ring without a device: placing before and after, cached
// indices, notices that move objects, adds that carry their place, and the
// iterator in device order.
#include "map_test_util.h"

#include "data/command_table.h"
#include "data/placement_hint.h"

#include <gtest/gtest.h>

using namespace maptest;

namespace {

// Passed as-is to createOrderedObjectMap in SetUp; the tests read none of its elements directly.
unsigned int const PATH[] = {0, 9, 0xFFFFFFFFu};

// Every test starts from a map whose ring holds A, B, C (ids 1, 2, 3) in that order, with a
// listener attached and its log already drained.
class OrderedMapTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        map = createOrderedObjectMap(makeItem, PATH, true, true, 0);
        events = new EventLog;
        map->addListener(events); // the map is not open: nothing is sent
        // A B C with ids 1 2 3, in that order.
        for (unsigned int id = 1; id <= 3; ++id) {
            kx::message r = record(id == 1 ? "A" : id == 2 ? "B" : "C", id);
            r.setU32(kx::STD_ID, id);
            // None of these records carries STD_NEXTID, and the tests expect the ring ABC
            // afterwards, so each add lands at the end.
            map->applyUpdate(r, false);
        }
        // Drops the add notices from setup, so each test's take() sees only its own events.
        events->take();
    }
    void TearDown() override {
        // The listener is detached while the map is still held, before the fixture lets go of it.
        map->removeListener(events);
        map = nullptr;
        MapTest::TearDown();
    }
    // Reads the ring through the map's iterator and joins the names, so "CAB" means C first, then
    // A, then B.
    std::string order() {
        std::string names;
        Reference<MapIterator> it(map->createIterator());
        while (IObject* o = it->next())
            names += item(o)->name.c_str();
        return names;
    }

    Reference<ObjectMap> map;
    Reference<EventLog> events;
};

TEST_F(OrderedMapTest, PlacingBeforeAndAfter) {
    EXPECT_EQ("ABC", order());
    // placeBefore(object, id) relinks the object ahead of the record with that id and returns true
    // only when the ring changed: moving C before A turns ABC into CAB.
    EXPECT_TRUE(map->placeBefore(map->find(3), 1));
    EXPECT_EQ("CAB", order());
    EXPECT_FALSE(map->placeBefore(map->find(3), 1)) << "already there";
    // With 0xFFFFFFFF as the target, placeAfter puts B at the front (CAB becomes BCA) and
    // placeBefore puts it at the end (BCA becomes CAB).
    EXPECT_TRUE(map->placeAfter(map->find(2), 0xFFFFFFFFu));
    EXPECT_EQ("BCA", order());
    EXPECT_TRUE(map->placeBefore(map->find(2), 0xFFFFFFFFu));
    EXPECT_EQ("CAB", order());
    // From CAB, A goes to the end: CBA.
    EXPECT_TRUE(map->placeBefore(map->find(1), 42)) << "an unknown id means the end";
    EXPECT_EQ("CBA", order());
    EXPECT_FALSE(map->placeBefore(map->find(1), 1)) << "never before itself";
    EXPECT_EQ("CBA", order());
    vector<unsigned int> ids;
    map->getIDs(ids);
    // getIDs ignores ring order: id 1 is still first although A is last.
    EXPECT_EQ(1u, ids[0]) << "ids stay in id order";
}

// getIndex is the position in ring order; nextID is the id of the following object, and 0xFFFFFFFF
// for the last.
TEST_F(OrderedMapTest, IndicesAreRecountedAfterAMove) {
    EXPECT_EQ(0u, map->getIndex(map->find(1)));
    EXPECT_EQ(2u, map->getIndex(map->find(3)));
    map->placeBefore(map->find(3), 1);
    // After C moves before A the ring is CAB, so C is 0, A is 1 and B is 2; C's next is A (id 1),
    // and B, now last, has no next.
    EXPECT_EQ(0u, map->getIndex(map->find(3)));
    EXPECT_EQ(1u, map->getIndex(map->find(1)));
    EXPECT_EQ(2u, map->getIndex(map->find(2)));
    EXPECT_EQ(1u, map->nextID(map->find(3)));
    EXPECT_EQ(0xFFFFFFFFu, map->nextID(map->find(2)));
    Reference<Item> stranger(new Item);
    EXPECT_EQ(0xFFFFFFFFu, map->getIndex(stranger)) << "not in the map: no position";
}

TEST_F(OrderedMapTest, AnObjectMadeButNotAddedHasNoPlace) {
    // Until it is added, it keeps the placement hint its record gave.
    struct Case {
        unsigned int id;
        unsigned int next;
    } const cases[] = {{7, 0xFFFFFFFFu}, {7, 2}, {2, 3}}; // the last shares a held id
    for (Case const& c : cases) {
        kx::message r = record("X", 0);
        r.setU32(kx::STD_NEXTID, c.next);
        // createObject builds an object from the record without linking it, so index, next and
        // both placements report nothing and the ring stays ABC.
        Reference<IObject> made(map->createObject(r, c.id));
        ASSERT_TRUE(made);
        EXPECT_EQ(0xFFFFFFFFu, map->getIndex(made)) << c.id << " " << c.next;
        EXPECT_EQ(0xFFFFFFFFu, map->nextID(made)) << c.id << " " << c.next;
        EXPECT_FALSE(map->placeBefore(made, 1)) << c.id << " " << c.next;
        EXPECT_FALSE(map->placeAfter(made, 1)) << c.id << " " << c.next;
        EXPECT_EQ("ABC", order());
        EXPECT_EQ(c.next, placementHint(made)) << "the hint is kept";
    }
}

// Each failed move reports through the ResultLog and one message box, whose caption names the
// object and whose text gives the reason; the ring stays ABC throughout.
TEST_F(OrderedMapTest, MovesThatCannotBeSentShowWhy) {
    Reference<ResultLog> done(new ResultLog);
    Reference<Item> fresh(new Item);
    fresh->name = "fresh";
    // B before id 2 is B before itself; fresh was never added; the third move is valid in itself,
    // but the table has no move command.
    map->move(map->find(2), 2, done);
    map->move(fresh, 1, done);
    map->setMoveCommand(NO_COMMAND, false);
    map->move(map->find(2), 1, done);
    EXPECT_EQ((std::vector<bool>{true, true, true}), done->failed);
    EXPECT_EQ(
        (std::vector<std::string>{"Couldn't move B", "Couldn't move fresh", "Couldn't move B"}),
        BoxCapture::captions());
    EXPECT_EQ(
        (std::vector<std::string>{"it cannot be placed before itself", "it is not on the device",
                                  "this table does not move objects"}),
        BoxCapture::boxes());
    EXPECT_EQ("ABC", order());
}

// An update whose STD_NEXTID matches the current next (A before B, id 2) raises only
// CONTAINER_CHANGED; changing it to 0xFFFFFFFF also raises CONTAINER_MOVED and puts A3 at the end.
TEST_F(OrderedMapTest, NoticesMoveObjectsOnlyWhenTheirNextChanges) {
    kx::message same = record("A2", 1);
    same.setU32(kx::STD_ID, 1);
    same.setU32(kx::STD_NEXTID, 2);
    map->applyUpdate(same, false);
    EXPECT_EQ((std::vector<Seen>{{CONTAINER_CHANGED, 1, false}}), events->take());
    kx::message moved = record("A3", 1);
    moved.setU32(kx::STD_ID, 1);
    moved.setU32(kx::STD_NEXTID, 0xFFFFFFFFu);
    map->applyUpdate(moved, false);
    EXPECT_EQ((std::vector<Seen>{{CONTAINER_CHANGED, 1, false}, {CONTAINER_MOVED, 1, false}}),
              events->take());
    EXPECT_EQ("BCA3", order());
    // Erasing B leaves CA3, and A3's cached index is recounted from 2 to 1.
    map->erase(2, map->find(2));
    EXPECT_EQ("CA3", order());
    EXPECT_EQ(1u, map->getIndex(map->find(1)));
}

TEST_F(OrderedMapTest, NewObjectsCarryTheirPlaceAndClearingEmptiesTheRing) {
    Reference<Item> fresh(new Item);
    kx::message out;
    // Saving an object with no placement hint writes no STD_NEXTID; once the hint is 2, the saved
    // record asks for id 2 as its next.
    map->save(out, fresh);
    EXPECT_FALSE(out.hasU32(kx::STD_NEXTID)) << "no place asked";
    setPlacementHint(fresh, 2);
    kx::message placed;
    map->save(placed, fresh);
    EXPECT_EQ(2u, placed.getU32(kx::STD_NEXTID));
    // Held only as an address, so the lookup after the release shows the hint left with the
    // object.
    Item const* gone = fresh.get();
    fresh = nullptr;
    EXPECT_EQ(0u, placementHint(gone)) << "a hint goes with its object, not to its address's next";

    // D names B (id 2) as its next, so it is linked between A and B when added and raises only
    // CONTAINER_ADDED; its hint is then 0.
    kx::message hinted = record("D", 4);
    hinted.setU32(kx::STD_ID, 4);
    hinted.setU32(kx::STD_NEXTID, 2);
    map->applyUpdate(hinted, false);
    EXPECT_EQ("ADBC", order()) << "a new record is linked before its next";
    EXPECT_EQ((std::vector<Seen>{{CONTAINER_ADDED, 4, false}}), events->take())
        << "in place when added: no move";
    EXPECT_EQ(0u, placementHint(map->find(4))) << "spent once placed";

    // clear() empties the ring, so a fresh iterator ends at once and the ordered id list is empty.
    map->clear();
    EXPECT_EQ("", order());
    Reference<MapIterator> it(map->createIterator());
    EXPECT_EQ(nullptr, it->next());
    vector<unsigned int> ids;
    map->asObjectLookup()->getOrderedIDs(ids);
    EXPECT_TRUE(ids.empty());
}

} // namespace
