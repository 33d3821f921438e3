// Launcher entries: the root's priority order, groups sorted by title, the
// twins in "More", and fitting the root into a number of rows.
#include "objwin/launcher_entries.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A listener that only counts its events, so a test can see how many times activate fired it.
struct Counter : EventListener {
    void onEvent(IBase*) override { ++calls; }
    int calls = 0;
};

// Joins each entry's text with a trailing space: "a b " for two entries, "" for none. With
// visibleOnly, entries hidden by setEntryVisible are skipped, which is how the fitting test sees
// which rows stayed in the root and which moved to More.
std::string titles(IMenuEntry* group, bool visibleOnly) {
    std::string out;
    for (unsigned int i = 0; i < group->count(); ++i) {
        if (visibleOnly && !group->isEntryVisible(i))
            continue;
        out += group->getEntry(i)->getText().c_str();
        out += " ";
    }
    return out;
}

// A root entry with neither icon nor listener, placed by the given priority.
void addPlain(LauncherEntries& launcher, char const* title, unsigned int priority) {
    Reference<IMenuEntry> entry(createLauncherEntry(title, nullptr, nullptr));
    launcher.addEntry(entry, priority);
}

TEST(LauncherEntries, RootByPriorityGroupsByTitleMoreLast) {
    LauncherEntries launcher;
    addPlain(launcher, "b1000", 1000);
    addPlain(launcher, "a10", 10);
    addPlain(launcher, "c1000", 1000);
    Reference<IMenuEntry> x(createLauncherEntry("x", nullptr, nullptr));
    launcher.addToGroup("Tools", x, 50);
    for (char const* t : {"beta", "Alpha", "alpha", "beta"}) {
        Reference<IMenuEntry> e(createLauncherEntry(t, nullptr, nullptr));
        launcher.addToGroup("Tools", e, 9);
    }
    // Plain entries and the group are ordered by priority (a10 at 10 first, b1000 and c1000 at
    // 1000 after Tools), and More comes last whatever the priorities.
    EXPECT_EQ("a10 Tools b1000 c1000 More ", titles(launcher.root(), false));
    // More repeats the plain root entries, but not the group, even before fit is called.
    EXPECT_EQ("a10 b1000 c1000 ", titles(launcher.more(), false));
    IMenuEntry* tools = launcher.findGroup("Tools", 0);
    // Inside a group, titles decide the order, not priorities: x, added at 50, ends last. "Alpha"
    // comes before "alpha", and both "beta" entries are kept.
    EXPECT_EQ("Alpha alpha beta beta x ", titles(tools, false));
    EXPECT_EQ(x.get(), tools->getEntry(4));
    // One past the last of the five entries gives null rather than failing.
    EXPECT_EQ(nullptr, tools->getEntry(5));

    // A "group" named like a plain entry refuses its entries.
    Reference<IMenuEntry> lost(createLauncherEntry("lost", nullptr, nullptr));
    // "a10" is a plain entry, so the lookup finds no group to add to, and the count below stays 0.
    launcher.addToGroup("a10", lost, 1);
    EXPECT_EQ(0u, launcher.findGroup("a10", 0)->count());

    // A group made only for its icon is empty: a plain row that does nothing.
    IMenuEntry* iconOnly = launcher.findGroup("Empty", 0);
    EXPECT_EQ(0u, iconOnly->count());
    // Activating an empty group must be harmless. The next check shows that the lookup created
    // "Empty" and placed it at the head of the root.
    iconOnly->activate();
    EXPECT_EQ("Empty a10 Tools b1000 c1000 More ", titles(launcher.root(), false));
}

TEST(LauncherEntries, ActivateFiresTheListenerOnce) {
    Reference<Counter> counter(new Counter);
    Reference<IMenuEntry> entry(createLauncherEntry("go", nullptr, counter));
    entry->activate();
    // Exactly one event per activate. The silent entry below checks that a null listener is
    // allowed.
    EXPECT_EQ(1, counter->calls);
    Reference<IMenuEntry> silent(createLauncherEntry("quiet", nullptr, nullptr));
    silent->activate();
}

// Root order by priority is p1(1) p2(2) G(3) p3(4) p4(5). With 4 rows, G and More need two rows,
// which leaves two for p1 p2, so p3 and p4 move to More. With 5 rows all five fit and More is
// hidden. At 2 rows or fewer, only G and More remain.
TEST(LauncherEntries, FittingMovesTheBottomPlainEntriesIntoMore) {
    struct Case {
        int rows;
        char const* root;
        char const* more;
    } const cases[] = {
        {10, "p1 p2 G p3 p4 ", ""},
        {5, "p1 p2 G p3 p4 ", ""}, // all fit exactly (More needs no row)
        {4, "p1 p2 G More ", "p3 p4 "},
        {3, "p1 G More ", "p2 p3 p4 "},
        {2, "G More ", "p1 p2 p3 p4 "},
        {0, "G More ", "p1 p2 p3 p4 "},
    };
    for (Case const& c : cases) {
        LauncherEntries launcher;
        addPlain(launcher, "p1", 1);
        addPlain(launcher, "p2", 2);
        addPlain(launcher, "p3", 4);
        addPlain(launcher, "p4", 5);
        Reference<IMenuEntry> g(createLauncherEntry("g", nullptr, nullptr));
        launcher.addToGroup("G", g, 3);
        launcher.fit(c.rows);
        EXPECT_EQ(c.root, titles(launcher.root(), true)) << c.rows << " rows";
        EXPECT_EQ(c.more, titles(launcher.more(), true)) << c.rows << " rows";
        // Two rows, G and More, are the floor, whatever was asked of fit.
        EXPECT_EQ(2u, launcher.minimumRows());
    }
}

TEST(LauncherEntries, RowsCountOnlyVisibleEntries) {
    LauncherEntries launcher;
    for (char const* t : {"a", "b", "c"})
        addPlain(launcher, t, 1);
    IMenuEntry* root = launcher.root();
    // With b hidden, visible rows map to indices 0, 2, then 3, which is More, appended after the
    // three plain entries.
    root->setEntryVisible(1, false);
    EXPECT_EQ(0, root->entryAtRow(0));
    EXPECT_EQ(2, root->entryAtRow(1));
    EXPECT_EQ(3, root->entryAtRow(2)) << "More";
    // A row past the last visible one maps to -1.
    EXPECT_EQ(-1, root->entryAtRow(3));
    // rowOfEntry is the inverse: index 2 sits on visible row 1.
    EXPECT_EQ(1u, root->rowOfEntry(2));
}

// The keyboard's way through a group: hidden entries are stepped over,
// both ends wrap, and a group that shows nothing gives none.
TEST(LauncherEntries, NextVisibleEntrySkipsHiddenOnesAndWraps) {
    // Visible entries are a and c (indices 0 and 2) once 1 and 3 are hidden below.
    Reference<IMenuEntry> group(createLauncherGroup("G", false));
    for (char const* t : {"a", "b", "c", "d"}) {
        Reference<IMenuEntry> entry(createLauncherEntry(t, nullptr, nullptr));
        group->add(entry, 1);
    }
    group->setEntryVisible(1, false);
    group->setEntryVisible(3, false);
    struct Case {
        int from;
        bool forward;
        int next;
    } const cases[] = {
        {-1, true, 0}, {-1, false, 2}, {0, true, 2}, {2, true, 0},
        {0, false, 2}, {2, false, 0},  {1, true, 2}, {9, true, 0},
    };
    // From -1, forward gives the first visible entry and backward the last. From hidden 1, forward
    // reaches 2. From an out-of-range 9, forward wraps to 0.
    for (Case const& c : cases)
        EXPECT_EQ(c.next, nextVisibleEntry(group, c.from, c.forward))
            << "from " << c.from << (c.forward ? " forward" : " backward");
    group->setEntryVisible(0, false);
    // With one entry shown, it is its own next.
    EXPECT_EQ(2, nextVisibleEntry(group, 2, true)) << "the only one shown";
    group->setEntryVisible(2, false);
    EXPECT_EQ(-1, nextVisibleEntry(group, -1, true));
    // A group that shows nothing, or no group at all, gives -1.
    EXPECT_EQ(-1, nextVisibleEntry(nullptr, -1, true));
}

} // namespace
