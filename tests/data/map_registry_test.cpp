// The map and holder registries over the whole life of the program: a map or
// holder kept by a static made before the registries' first use ends at
// exit after them (as a descriptor's container or a global reference does),
// and a model outlives the caller's copy of its path. Both must close into a
// registry that still holds its table and its entries' paths.
#include "death_test_style.h"
#include "map_test_util.h"

#include "data/object_holder.h"

#include <stdlib.h>

using namespace maptest;

namespace {

unsigned int const DEVICE = 9;

// Runs in a child of its own, where no map was made before: the statics
// here are made before the registries, so their ends come after the
// registries' at exit.
void keepModelsUntilExit() {
    static Reference<ObjectMap> map;
    static Reference<IObjectHolder> holder;
    static unsigned int const path[] = {0, DEVICE, 0xFFFFFFFFu};
    map = createObjectMap(makeItem, path, false, 0);
    holder = createObjectHolder(new Item, path, false);
    exit(0);
}

TEST(MapRegistryDeathTest, ModelsKeptByStaticsEndCleanlyAtExit) {
    useRerunDeathTests();
    EXPECT_EXIT(keepModelsUntilExit(), ::testing::ExitedWithCode(0), "");
}

TEST(MapRegistryTest, ModelsOutliveTheCallersPath) {
    std::vector<unsigned int>* path = new std::vector<unsigned int>{0, DEVICE, 1, 0xFFFFFFFFu};
    Reference<ObjectMap> map(createObjectMap(makeItem, path->data(), false, 0));
    Reference<IObjectHolder> holder(createObjectHolder(new Item, path->data(), false));
    delete path;

    unsigned int const same[] = {0, DEVICE, 1, 0xFFFFFFFFu};
    EXPECT_EQ(map.get(), getObjectMap(same));
    EXPECT_EQ(static_cast<void*>(holder.get()), getObjectHolder(same));
    map = nullptr;
    holder = nullptr;
    EXPECT_EQ(nullptr, getObjectMap(same));
    EXPECT_EQ(nullptr, getObjectHolder(same));
}

} // namespace
