// Table data: ids by index, the end of the row chain, the iterator, the
// events listeners hear (twice when added twice), and clear.
#include "data/change_events.h"
#include "data/object.h"
#include "objwin/table_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A minimal object without a packer, enough to be a table row.
struct Plain : IObject {
    IPacker* getPacker() override { return nullptr; }
};

// Records events as "kind:id".
struct Recorder : EventListener {
    void onEvent(IBase* event) override {
        ContainerEvent* e = static_cast<ContainerEvent*>(event);
        // The argument is cast to int so that -1 prints as -1.
        got.push_back(std::to_string(e->getKind()) + ":" + std::to_string((int)e->getArg()));
    }
    std::vector<std::string> got;
};

// Ids follow the insertion index, so the third row is 2. find past the last index gives null, and
// nextID of the last row is NO_OBJECT_ID.
TEST(TableDataTest, RowsAreNumberedByIndexAndTheChainEndsAtTheLast) {
    Reference<ITableData> data(createTableData());
    EXPECT_EQ(static_cast<IMapModel*>(data.get()), data->cast(MAP_MODEL_ID));
    EXPECT_EQ(nullptr, data->cast(1005));
    Reference<IObject> rows[3] = {new Plain, new Plain, new Plain};
    for (auto& row : rows)
        data->add(row);
    EXPECT_EQ(3u, data->getTotal());
    EXPECT_EQ(2u, rows[2]->getID());
    EXPECT_EQ(rows[1].get(), data->find(1));
    EXPECT_EQ(nullptr, data->find(3));
    EXPECT_EQ(1u, data->nextID(rows[0]));
    EXPECT_EQ(NO_OBJECT_ID, data->nextID(rows[2]));
    EXPECT_EQ(NO_OBJECT_ID, data->getParentID(rows[0]));
    // Starts true so the test can see that getStatus clears it.
    bool tooMany = true;
    EXPECT_STREQ("", data->getStatus(&tooMany).c_str());
    EXPECT_FALSE(tooMany);

    Reference<MapIterator> it(data->createIterator());
    EXPECT_EQ(rows[0].get(), it->next());
    EXPECT_EQ(rows[1].get(), it->next());
    EXPECT_EQ(rows[2].get(), it->next());
    EXPECT_EQ(nullptr, it->next());
    // Once past the end, the iterator keeps returning null.
    EXPECT_EQ(nullptr, it->next());
}

TEST(TableDataTest, ListenersHearAddsAndClearOncePerEntry) {
    Reference<ITableData> data(createTableData());
    Reference<Recorder> recorder(new Recorder);
    data->addListener(recorder);
    data->addListener(recorder);
    data->clear(); // empty data still tells
    data->add(new Plain);
    data->removeListener(recorder);
    data->add(new Plain);
    data->clear();
    // Trace: the listener is added twice, so clearing the empty table gives "4:-1" twice and
    // adding index 0 gives "0:0" twice. After one removeListener, the add at index 1 gives "0:1"
    // once and the final clear gives "4:-1" once.
    EXPECT_EQ((std::vector<std::string>{"4:-1", "4:-1", "0:0", "0:0", "0:1", "4:-1"}),
              recorder->got);
    EXPECT_EQ(0u, data->getTotal());
    EXPECT_EQ(nullptr, data->find(0));
}

} // namespace
