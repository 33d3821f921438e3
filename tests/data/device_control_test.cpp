// The simulated device's control lines, which the end-to-end tests use to
// change the device's objects at a chosen moment: each verb's effect on the
// table, the nested settings and the page objects, and the lines it must
// refuse (unknown objects, missing or extra words, bad flags, numbers out of
// range) without changing anything.
#include "devsim/core/action_service.h"
#include "devsim/core/control_input.h"
#include "devsim/core/nested_settings_service.h"
#include "devsim/core/page_objects.h"
#include "devsim/core/table_service.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Members are built in declaration order, so table exists before nested takes &table; moving
// nested above table would hand it an unbuilt table.
struct Device {
    Device() : table(config()), nested(devsim::NestedSettingsConfig(), &table), action({}) {
        devsim::PageConfig three;
        three.pages = 3;
        // session is declared before pages and targets, so it is already built when the page
        // objects are added to it in the body.
        pages = devsim::addPageObjects(session, three);
        targets.table = &table;
        targets.nested = &nested;
        targets.action = &action;
        targets.pages = pages;
    }
    static devsim::TableConfig config() {
        devsim::TableConfig c;
        c.objects = 3;
        return c;
    }
    // The pages that are active, by id.
    std::vector<unsigned int> active() {
        std::vector<unsigned int> ids;
        // Walks the pages in their order and keeps those whose STD_INACTIVE flag is unset, so ids
        // come out in page order.
        for (unsigned int page : pages->order())
            if (!pages->flagOf(page, kx::bool_id(kx::STD_INACTIVE)))
                ids.push_back(page);
        return ids;
    }
    devsim::TableService table;
    devsim::NestedSettingsService nested;
    devsim::ActionService action;
    devsim::DeviceSession session{devsim::DeviceConfig()};
    devsim::TableService* pages = nullptr; // owned by the session
    devsim::ControlTargets targets;
};

TEST(DeviceControl, EachVerbChangesItsObject) {
    Device d;
    // An accepted line is answered with the line itself after "control: ".
    EXPECT_EQ("control: rename 2 uplink", devsim::applyControl("rename 2 uplink", d.targets));
    EXPECT_EQ("uplink", d.table.nameOf(2));
    EXPECT_EQ("control: value 2 7", devsim::applyControl("value 2 7", d.targets));
    EXPECT_EQ(7u, d.table.valueOf(2));
    EXPECT_EQ("control: disable 3 yes", devsim::applyControl("disable 3 yes", d.targets));
    EXPECT_TRUE(d.table.isDisabled(3));
    devsim::applyControl("disable 3 no", d.targets);
    EXPECT_FALSE(d.table.isDisabled(3));
    // Object 1's nested value starts at 101; object 2's is 102 in the next test.
    EXPECT_EQ(101u, d.nested.valueOf(1)) << "the nested settings' default";
    devsim::applyControl("nested 1 555", d.targets);
    EXPECT_EQ(555u, d.nested.valueOf(1));
    devsim::applyControl("remove 1", d.targets);
    EXPECT_FALSE(d.table.has(1));
    // Removing object 1 took its nested settings with it, so a nested line for object 1 is
    // refused.
    EXPECT_EQ("control refused: nested 1 7", devsim::applyControl("nested 1 7", d.targets))
        << "the nested settings go with their object";
    EXPECT_EQ("control: end-action", devsim::applyControl("end-action", d.targets));
    EXPECT_EQ(std::vector<unsigned int>{1}, d.active()) << "page 1 starts active";
    EXPECT_EQ("page2", d.pages->nameOf(2));
    // Activating one page leaves only that page active, so page 1 drops out of the list.
    devsim::applyControl("activate 3", d.targets);
    EXPECT_EQ(std::vector<unsigned int>{3}, d.active());
}

TEST(DeviceControl, RefusedLinesChangeNothing) {
    // The lines cover an empty line, missing and extra words, unknown object 9 and page 4,
    // negative and overflowing numbers, a non-number id, a flag other than yes or no, and unknown
    // verbs.
    char const* const refused[] = {
        "",
        "rename",
        "rename 2",
        "rename 2 two words",
        "rename 9 missing",
        "rename -1 negative",
        "rename 99999999999 overflow",
        "remove 2 extra",
        "remove x",
        "disable 2 maybe",
        "disable 2",
        "nested 2 x",
        "nested 2 99999999999",
        "nested 2 -5",
        "value 9 1",
        "value 2",
        "value 2 1 more",
        "activate 4",
        "activate 2 now",
        "shutdown 2",
        "stray 32.2 1",
    };
    Device d;
    for (char const* line : refused) {
        EXPECT_EQ(std::string("control refused: ") + line, devsim::applyControl(line, d.targets));
    }
    // After every refusal the device must still be as built: three objects, object 2 named obj2
    // with value 2 and enabled, nested value 102, and only page 1 active.
    EXPECT_EQ(3u, d.table.size());
    EXPECT_EQ("obj2", d.table.nameOf(2));
    EXPECT_EQ(2u, d.table.valueOf(2));
    EXPECT_FALSE(d.table.isDisabled(2));
    EXPECT_EQ(102u, d.nested.valueOf(2));
    EXPECT_EQ(std::vector<unsigned int>{1}, d.active());
    // With no targets set, even a well-formed rename is refused.
    devsim::ControlTargets none;
    EXPECT_EQ("control refused: rename 2 x", devsim::applyControl("rename 2 x", none))
        << "a device without a table";
}

} // namespace
