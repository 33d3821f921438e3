// The map and holder registries over the whole life of the program: a map or
// holder kept by a static made before the registries' first use ends at
// exit after them (as a descriptor's container or a global reference does),
// and must close into a registry that still holds its table.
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

} // namespace
