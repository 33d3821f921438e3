// Alias containers over the program's life: an alias in descriptors kept by
// an object made before the first alias (a global cache) ends at exit after
// the list of live aliases would have, and must still leave it.
#include "death_test_style.h"

#include "gen/container_alias.h"
#include "gen/ctype.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <memory>

namespace {

// Runs in a child of its own, where no alias was made before.
void keepAliasUntilExit() {
    static std::unique_ptr<CType> kept;
    kept.reset(calias("Kept"));
    exit(0);
}

TEST(ContainerAliasDeathTest, AnAliasEndedAtExitLeavesTheLiveList) {
    useRerunDeathTests();
    EXPECT_EXIT(keepAliasUntilExit(), ::testing::ExitedWithCode(0), "");
}

} // namespace
