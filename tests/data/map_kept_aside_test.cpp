// What an object map keeps aside while the user's adds are unanswered: the
// notice records it could not make an object of, for the add that may make
// one, bounded and counted in the memory budget like the objects; never the
// records of rows the table would not show.
#include "table_map_fixture.h"

#include "data/function_factory.h"
#include "data/object_budget.h"
#include "values/filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <stddef.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator statistics (GCC installs no header for them).
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif

using namespace maptest;

namespace {

// Rows of a value from this on are filtered out; records of the other
// value make no object at all (a kind the table does not know).
unsigned int const FILTERED = 1000;
unsigned int const STRANGE = 777;

// A table filter that keeps the rows below a value, as the device is asked.
class ValueBelow : public IRowFilter {
public:
    void* cast(unsigned int id) override { return id == DEVICE_QUERY_ID ? this : nullptr; }
    bool matches(void const* record) override {
        return static_cast<Item const*>(static_cast<IObject const*>(record))->value < FILTERED;
    }
    kx::message query() override {
        kx::message condition;
        condition.setU32(VALUE_KEY, FILTERED);
        return condition;
    }
};

void* makeKnownItem(kx::message const& record) {
    return record.getU32(VALUE_KEY, 0) == STRANGE ? nullptr : makeItem(record);
}

// A notice record of a row of the value, its name of the given length.
kx::message row(unsigned int id, unsigned int value, unsigned int nameBytes) {
    kx::message r = record(std::string(nameBytes, 'x').c_str(), value);
    r.setU32(kx::STD_ID, id);
    return r;
}

class KeptAsideTest : public TableMapTest {
protected:
    // A table of three rows, filtered, with the user's add sent and held
    // unanswered by the device.
    void openWithAddOut(bool ordered) {
        openAgain();
        map = nullptr;
        map = ordered ? createOrderedObjectMap(makeKnownItem, PATH, true, true, 0)
                      : createObjectMap(makeKnownItem, PATH, true, 0);
        map->addErrorListener(errors);
        vector<IBase*> filters(1, filter.get());
        map->setFilters(filters);
        fill(3);
        watch();
        device->holdAdds = true;
        added = new Item;
        added->name = "added";
        map->commit(added, nullptr);
        settle();
        ASSERT_EQ(1u, device->heldAdds.size());
    }
    // Notices of so many rows each, ids from 100 on.
    void notifyRows(unsigned int notices, unsigned int rows, unsigned int value,
                    unsigned int nameBytes) {
        for (unsigned int n = 0; n < notices; ++n) {
            std::vector<kx::message> records;
            for (unsigned int i = 0; i < rows; ++i)
                records.push_back(row(100 + n * rows + i, value, nameBytes));
            notify(records);
        }
    }
    void notify(std::vector<kx::message> const& records) {
        device->notifyRecords(device->subscriber(), records);
    }

    Reference<IRowFilter> filter = new ValueBelow;
    Reference<Item> added;
};

// The heap the program holds, where the sanitizer tells it.
bool heapInUse(size_t* bytes) {
#if defined(__SANITIZE_ADDRESS__)
    *bytes = __sanitizer_get_current_allocated_bytes();
    return true;
#else
    *bytes = 0;
    return false;
#endif
}

// The rows a filter leaves out are not kept aside for an add the device
// never answers: 20 notices of 50 rows of 8 KiB leave the heap as it was.
TEST_F(KeptAsideTest, RowsTheFilterLeavesOutAreNotKeptWhileAnAddIsUnanswered) {
    size_t before = 0;
    if (!heapInUse(&before))
        GTEST_SKIP() << "the heap is measured under the address sanitizer";
    for (bool ordered : {false, true}) {
        SCOPED_TRACE(ordered ? "ordered" : "plain");
        openWithAddOut(ordered);
        heapInUse(&before);
        notifyRows(20, 50, FILTERED, 8 * 1024);
        settle();
        size_t after = 0;
        heapInUse(&after);
        EXPECT_EQ(3u, ids().size());
        EXPECT_LT(after, before + 1024 * 1024) << "grew by " << (after - before) << " bytes";
        map->removeListener(events);
    }
}

// Everywhere: what the table would not show is not kept, and the added row
// stays shown once the device answers; records of a kind the table cannot
// make are kept for the add, counted in the budget and bounded, the oldest
// let go first, and a load then makes up for what was let go.
TEST_F(KeptAsideTest, WhatIsKeptAsideIsCountedBoundedAndGivenBack) {
    unsigned int const NAME_BYTES = 1000;
    unsigned int const kept = MOST_RECORDS_KEPT_PER_ADD;
    for (bool ordered : {false, true}) {
        for (unsigned int value : {FILTERED, STRANGE}) {
            SCOPED_TRACE(std::string(ordered ? "ordered" : "plain") +
                         (value == FILTERED ? ", filtered out" : ", a kind it cannot make"));
            unsigned long long heldBefore = objectBytesHeld();
            openWithAddOut(ordered);
            unsigned long long heldWithAddOut = objectBytesHeld();
            // The record of the row the add makes comes first (id 4).
            notify({row(4, value, NAME_BYTES)});
            notifyRows(1, kept - 1, value, NAME_BYTES);
            settle();
            unsigned long long heldWhenFull = objectBytesHeld();
            notifyRows(10, kept, value, NAME_BYTES);
            settle();
            if (value == FILTERED) {
                EXPECT_EQ(heldWithAddOut, objectBytesHeld()) << "nothing kept";
            } else {
                EXPECT_LT(heldWithAddOut + kept * NAME_BYTES, heldWhenFull) << "counted";
                EXPECT_EQ(heldWhenFull, objectBytesHeld()) << "no more than the bound";
            }
            EXPECT_EQ(3u, ids().size());
            unsigned int loads = device->getAllsReceived;
            device->answerHeldAdds();
            settle();
            ASSERT_TRUE(added->hasID());
            EXPECT_EQ(4u, added->getID());
            EXPECT_EQ(added.get(), map->find(4)) << "the added row is shown";
            EXPECT_EQ(value == STRANGE ? loads + 1 : loads, device->getAllsReceived)
                << "a load makes up for the records let go";
            EXPECT_EQ((std::vector<unsigned int>{1, 2, 3, 4}), ids());
            map->removeListener(events);
            map = nullptr;
            EXPECT_EQ(heldBefore, objectBytesHeld()) << "all given back";
        }
    }
}

} // namespace
