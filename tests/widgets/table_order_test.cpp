// The table's row order without a window: the row comparison through joined
// sources, the merge sort, sort codes, category headings, single-row
// placement against a fresh reload and sort, and hierarchies with late
// parents, loops and endless chains.
#include "table_order_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

using namespace ordertest;

namespace {

ColumnEntry* numberEntry(unsigned int sourceIndex = 0, bool keyed = false) {
    return new ColumnEntry(sourceIndex, new NumberColumn(keyed), "n", 50, string(), true, nullptr);
}

std::vector<unsigned int> list(std::initializer_list<unsigned int> keys) {
    return std::vector<unsigned int>(keys);
}

} // namespace

TEST(TableSortKeys, LessRowsFollowsKeysDirectionsJoinedSourcesAndKeyOrder) {
    Reference<Rows> main(new Rows), joined(new Rows);
    main->add(1, 5);
    main->add(2, 5);
    main->add(3, 7);
    joined->add(1, 30);
    joined->add(3, 10); // key 2 has no joined row
    RowSources sources;
    sources.push_back(Reference<IMapModel>(main.get()));
    sources.push_back(Reference<IMapModel>(joined.get()));
    Reference<ColumnEntry> own(numberEntry(0)), other(numberEntry(1)), pastEnd(numberEntry(9));

    struct Case {
        char const* what;
        ColumnEntry* first;
        bool firstDown;
        unsigned int a, b;
        bool less;
    } const cases[] = {
        {"ascending", own, false, 1, 3, true},
        {"descending", own, true, 1, 3, false},
        {"descending, other way", own, true, 3, 1, true},
        {"equal values go by key", own, false, 1, 2, true},
        {"equal values by key, descending too", own, true, 2, 1, false},
        {"joined values", other, false, 3, 1, true},
        {"joined, descending", other, true, 3, 1, false},
        {"lacking joined row comes first", other, false, 2, 1, true},
        {"lacking joined row first, descending too", other, true, 1, 2, false},
        {"past the end reads the main source", pastEnd, false, 3, 1, false},
    };
    for (Case const& c : cases) {
        TableSortKeys keys;
        TableSortKey key = makeSortKey(c.first, sources);
        key.descending = c.firstDown;
        keys.push_back(key);
        EXPECT_EQ(c.less, lessRows(keys, main->find(c.a), main->find(c.b))) << c.what;
    }
    // A second key decides where the first ties, from the rows themselves.
    TableSortKeys keys;
    pushSortKey(keys, makeSortKey(other, sources));
    pushSortKey(keys, makeSortKey(own, sources));
    EXPECT_TRUE(lessRows(keys, main->find(2), main->find(1))); // 5 = 5, then 2 lacks
    // Making a key again moves it in front; each column once.
    pushSortKey(keys, makeSortKey(other, sources));
    ASSERT_EQ(2u, keys.size());
    EXPECT_EQ(other.get(), keys[0].entry.get());
    EXPECT_EQ(own.get(), keys[1].entry.get());
}

TEST(TableSortKeys, MergeSortMatchesStdSortAndStaysInItsRangeWhateverTheAnswers) {
    std::mt19937 rng(3);
    for (unsigned int count : {0u, 1u, 2u, 17u, 33u, 1000u, 2000u}) {
        std::vector<unsigned int> items(count);
        for (unsigned int& v : items)
            v = rng() % 50;
        std::vector<unsigned int> want = items;
        std::stable_sort(want.begin(), want.end());
        std::vector<unsigned int> got = items;
        if (count)
            mergeSortRange(&got[0], count, [](unsigned int a, unsigned int b) { return a < b; });
        EXPECT_EQ(want, got) << count;
        // Random answers: still a permutation of the input (ASan watches the
        // bounds).
        got = items;
        if (count)
            mergeSortRange(&got[0], count,
                           [&rng](unsigned int, unsigned int) { return rng() & 1; });
        std::sort(got.begin(), got.end());
        std::sort(items.begin(), items.end());
        EXPECT_EQ(items, got) << count;
    }
}

TEST(TableSortKeys, SortCodesRoundTripAndSkipWhatNamesNoColumn) {
    Reference<Rows> main(new Rows);
    RowSources sources;
    sources.push_back(Reference<IMapModel>(main.get()));
    ColumnEntries columns;
    for (int i = 0; i < 4; ++i)
        columns.push_back(
            Reference<ColumnEntry>(new ColumnEntry(0, nullptr, "b", 10, string(), true, nullptr)));
    TableSortKeys keys;
    vector<unsigned int> codes;
    codes.push_back(0);
    // Only the built-in and comment entries: nothing changes.
    columns.push_back(Reference<ColumnEntry>(
        new ColumnEntry(0, nullptr, "Comment", 10, string(), true, nullptr)));
    keys.push_back(makeSortKey(columns[0], sources));
    sortKeysFromCodes(codes, columns, sources, keys);
    EXPECT_EQ(1u, keys.size());
    // Three owner columns.
    for (int i = 0; i < 3; ++i)
        columns.insert(columns.end() - 1, Reference<ColumnEntry>(numberEntry()));

    struct Case {
        std::vector<unsigned int> codes;
        std::vector<unsigned int> kept;
    } const cases[] = {
        {{253, 0}, {253, 0}},
        {{1, 300}, {1}},
        {{2, 2, 0}, {2, 0}},
        {{128, 3}, {0}}, // 255 - 128 names column 127: none valid, the first
        {{}, {0}},
    };
    for (Case const& c : cases) {
        codes.clear();
        for (unsigned int code : c.codes)
            codes.push_back(code);
        sortKeysFromCodes(codes, columns, sources, keys);
        vector<unsigned int> out;
        sortCodesOf(keys, columns, out);
        EXPECT_EQ(c.kept, std::vector<unsigned int>(out.begin(), out.end()));
    }
    // The first owner column without a column object: no keys at all.
    columns[4] = new ColumnEntry(0, nullptr, "hidden", 0, string(), false, nullptr);
    codes.clear();
    sortKeysFromCodes(codes, columns, sources, keys);
    EXPECT_TRUE(keys.empty());
}

TEST(TableOrder, HeadingsOnlyWhereTheCategoryChanges) {
    Reference<Rows> rows(new Rows);
    Reference<ColumnEntry> column(numberEntry());
    rows->add(1, 11);
    rows->add(2, 12);
    rows->add(3, 13);
    Table table(rows.get(), false, false, true);
    table.sortBy(column, false);
    table.order.reload();
    for (unsigned int i = 0; i < 3; ++i)
        EXPECT_EQ(0, table.index.at(i).headingHeight) << "one category has no heading";
    rows->add(4, 25);
    table.order.placeKey(4);
    ASSERT_EQ(list({1, 2, 3, 4}), table.shown());
    EXPECT_EQ(16 + 2, table.index.at(0).headingHeight);
    EXPECT_EQ(0, table.index.at(1).headingHeight);
    EXPECT_EQ(16 + 5, table.index.at(3).headingHeight);
    // The second group gone: one category again, no heading.
    rows->remove(4);
    table.order.removeKey(4);
    EXPECT_EQ(0, table.index.at(0).headingHeight);
    EXPECT_EQ(11 + 12 + 13, table.index.totalHeight());
}

class PlacementTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (unsigned int k = 1; k <= 6; ++k)
            rows->add(k, (int)k * 10);
        table.sortBy(column, false);
        table.order.reload();
    }
    std::string check() { return compareWithReload(table, rows.get(), column, false); }

    Reference<Rows> rows{new Rows};
    // Keyed: placement compares through the order keys the rows keep.
    Reference<ColumnEntry> column{numberEntry(0, true)};
    Table table{rows.get()};
};

TEST_F(PlacementTest, AddChangeAndRemovePlaceOneRow) {
    rows->add(9, 35);
    table.order.placeKey(9);
    EXPECT_EQ(3, table.index.rowOfKey(9)) << "between rows 2 and 3";
    EXPECT_FALSE(table.order.needSort);
    rows->row(2)->value = 55; // moves down past 3, 4, 5
    table.order.placeKey(2);
    EXPECT_EQ(list({1, 3, 9, 4, 5, 2, 6}), table.keys());
    rows->row(6)->value = 1; // moves to the top
    table.order.placeKey(6);
    EXPECT_EQ(list({6, 1, 3, 9, 4, 5, 2}), table.keys());
    rows->row(4)->value = 41; // same place, new height
    table.order.placeKey(4);
    EXPECT_EQ(11u, table.index.at(4).height);
    EXPECT_EQ("", check());
    rows->row(3)->hidden = true; // now filtered out
    table.order.placeKey(3);
    EXPECT_EQ(-1, table.index.rowOfKey(3));
    table.order.placeKey(77); // not in the source: nothing
    EXPECT_EQ("", check());
}

TEST_F(PlacementTest, RemovalClearsTheCursorAndTellsTheSelectionOnce) {
    table.selection.select(5);
    table.selection.select(2);
    table.selection.cursorRow = 5;
    table.selection.anchorRow = 5;
    table.order.insertIndex = 6;
    rows->remove(6);
    table.order.removeKey(6);
    EXPECT_EQ(-1, table.selection.cursorRow);
    EXPECT_EQ(4, table.selection.anchorRow);
    EXPECT_EQ(5, table.order.insertIndex);
    EXPECT_EQ(1, table.host.selectionTold);
    EXPECT_EQ(1u, table.selection.count());
    table.order.removeKey(6); // gone already: nobody told again
    EXPECT_EQ(1, table.host.selectionTold);
}

// The device changed the kind of selected objects: the map tells the old
// objects' removal while the new ones already hold their ids. A row that
// stays keeps its selection and shows the new object; one the new object
// takes out of the table leaves the selection as any removed row does.
TEST_F(PlacementTest, AnObjectReplacedUnderItsIdKeepsItsRowsSelection) {
    for (unsigned int row : {1u, 2u, 4u})
        table.selection.select(row); // keys 2, 3 and 5
    struct Case {
        unsigned int key;
        int value;
        bool hidden;
        bool staysSelected;
    } const cases[] = {
        {3, 30, false, true},  // same place
        {2, 45, false, true},  // moves between 4 and 5
        {5, 50, true, false},  // the new object is filtered out
        {6, 60, false, false}, // never selected
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.key);
        Row* old = rows->replace(c.key, c.value);
        rows->row(c.key)->hidden = c.hidden;
        table.order.removeKey(c.key);
        old->release();
        EXPECT_EQ(c.staysSelected, table.selection.keys().contains(c.key));
        int row = table.index.rowOfKey(c.key);
        EXPECT_EQ(c.hidden, row < 0);
        if (row >= 0) {
            EXPECT_EQ(rows->find(c.key), table.index.at((unsigned int)row).object);
        }
        EXPECT_EQ("", check());
    }
    EXPECT_EQ(2u, table.selection.count());
    EXPECT_EQ(1, table.host.selectionTold) << "only the row that left";
}

// A filter on a joined column: the joined source's change decides whether
// the row is shown, in every table mode (the hidden flag stands for what the
// filter says after the joined row changed).
TEST(TableOrder, JoinedChangesReachTheFilterInEveryMode) {
    struct Mode {
        char const* name;
        bool strict;
        bool sorted;
    } const modes[] = {
        {"unsorted", false, false}, {"strict order", true, false}, {"sorted", false, true}};
    for (Mode const& mode : modes) {
        Reference<Rows> rows(new Rows);
        for (unsigned int k = 1; k <= 4; ++k)
            rows->add(k, (int)k * 10);
        Reference<ColumnEntry> column(numberEntry(0, false));
        Table table(rows.get(), mode.strict);
        if (mode.sorted)
            table.sortBy(column, false);
        table.order.reload();
        rows->row(2)->hidden = true;
        table.order.joinedChanged(CONTAINER_CHANGED, 2);
        EXPECT_EQ(list({1, 3, 4}), table.shown()) << mode.name;
        rows->row(2)->hidden = false;
        table.order.joinedChanged(CONTAINER_CHANGED, 2);
        EXPECT_EQ(list({1, 2, 3, 4}), table.shown()) << mode.name;
    }
}

TEST(TableOrder, StrictOrderFollowsTheSourceOrder) {
    Reference<Rows> rows(new Rows);
    for (unsigned int k = 1; k <= 5; ++k)
        rows->add(k, 100 - (int)k);
    rows->row(3)->hidden = true;
    Table table(rows.get(), true);
    table.order.reload();
    EXPECT_EQ(list({1, 2, 4, 5}), table.keys());
    // A new object just before the next shown one of the source's order.
    rows->add(8, 0);
    rows->order.pop_back();
    rows->order.insert(rows->order.begin() + 3, 8); // 1 2 3 8 4 5
    table.order.placeKey(8);
    EXPECT_EQ(list({1, 2, 8, 4, 5}), table.keys());
    // Moved to the end of the source's order.
    rows->order.erase(rows->order.begin());
    rows->order.push_back(1);
    table.order.moveKey(1);
    EXPECT_EQ(list({2, 8, 4, 5, 1}), table.keys());
    // A source order that loops ends the walk.
    rows->add(9, 0);
    table.order.placeKey(9);
    EXPECT_EQ(list({2, 8, 4, 5, 1, 9}), table.keys());
}

// The cursor and the anchor stay on their rows while other rows go in, out
// or move around them, so that the keys move from the row the user sees
// the cursor on and Enter opens that row.
TEST(TableOrder, TheCursorAndTheAnchorStayOnTheirRows) {
    Reference<Rows> rows(new Rows);
    for (unsigned int k = 1; k <= 5; ++k)
        rows->add(k, (int)k);
    Table table(rows.get(), true);
    table.order.reload();
    auto at = [&](int row) { return row < 0 ? 0u : table.index.keyAt((unsigned int)row); };
    table.selection.cursorRow = 3; // key 4
    table.selection.anchorRow = 1; // key 2
    struct Step {
        char const* what;
        std::function<void()> run;
    } const steps[] = {
        {"the first row moved to the end",
         [&] {
             rows->order.erase(rows->order.begin());
             rows->order.push_back(1);
             table.order.moveKey(1);
         }},
        {"a row added at the top",
         [&] {
             rows->add(7, 0);
             rows->order.pop_back();
             rows->order.insert(rows->order.begin(), 7);
             table.order.placeKey(7);
         }},
        {"a row above removed",
         [&] {
             rows->remove(3);
             table.order.removeKey(3);
         }},
        {"the cursor's own row changed in place", [&] { table.order.placeKey(4); }},
    };
    for (Step const& step : steps) {
        step.run();
        EXPECT_EQ(4u, at(table.selection.cursorRow)) << step.what;
        EXPECT_EQ(2u, at(table.selection.anchorRow)) << step.what;
    }
}

TEST(TableOrder, ALoadBatchAppendsItsRowsAsAReloadWouldPlaceThem) {
    struct Case {
        char const* why;
        ColumnEntry* sortBy;
    } const cases[] = {
        {"unsorted", nullptr},
        {"sorted, compared by the column", numberEntry()},
        {"sorted, compared by order keys", numberEntry(0, true)},
    };
    for (Case const& c : cases) {
        Reference<ColumnEntry> column(c.sortBy);
        Reference<Rows> rows(new Rows);
        // Numbers that repeat: equal rows keep the source's order.
        for (unsigned int k = 1; k <= 5; ++k)
            rows->add(k, (int)k / 3);
        rows->row(5)->hidden = true;
        Table table(rows.get());
        if (column)
            table.sortBy(column, false);
        table.order.reload();
        // Past several leaves of the index, with hidden rows among them.
        for (unsigned int k = 6; k <= 300; ++k)
            rows->add(k, (int)k / 3)->hidden = k % 11 == 0;
        ASSERT_TRUE(table.order.appendFrom(6)) << c.why;
        EXPECT_EQ("", compareWithReload(table, rows.get(), column, false)) << c.why;
        // Live events keep working on the appended rows.
        rows->row(200)->hidden = true;
        table.order.placeKey(200);
        EXPECT_EQ(-1, table.index.rowOfKey(200)) << c.why;
        rows->row(100)->value = 0;
        table.order.placeKey(100);
        EXPECT_EQ("", compareWithReload(table, rows.get(), column, false)) << c.why;
    }
}

TEST(TableOrder, ALoadBatchThatAReloadWouldPlaceElsewhereIsRefused) {
    Reference<ColumnEntry> column(numberEntry());
    struct Case {
        char const* why;
        bool sorted, strict, tree, categories;
        unsigned int first;
        int newValue;
    } const cases[] = {
        {"sorts before the last row", true, false, false, false, 4, 0},
        {"in groups", false, false, true, false, 4, 50},
        {"headings", true, false, false, true, 4, 50},
        {"not after the last row", false, false, false, false, 3, 50},
        {"not in the source", false, false, false, false, 99, 50},
    };
    for (Case const& c : cases) {
        Reference<Rows> rows(new Rows);
        for (unsigned int k = 1; k <= 3; ++k)
            rows->add(k, 10 - (int)k);
        Table table(rows.get(), c.strict, c.tree, c.categories);
        if (c.sorted)
            table.sortBy(column, false);
        table.order.reload();
        rows->add(4, c.newValue);
        rows->add(5, 60);
        EXPECT_FALSE(table.order.appendFrom(c.first)) << c.why;
        EXPECT_EQ(3u, table.index.size()) << c.why;
    }
    // Rows of the batch out of order among themselves, found at once or
    // after some of them went into the index, which takes them back out.
    for (unsigned int batch : {2u, 300u}) {
        Reference<Rows> rows(new Rows);
        rows->add(1, 1);
        Table table(rows.get());
        table.sortBy(column, false);
        table.order.reload();
        int height = table.index.totalHeight();
        for (unsigned int k = 2; k < batch + 1; ++k)
            rows->add(k, 10 + (int)k);
        rows->add(batch + 1, 5);
        EXPECT_FALSE(table.order.appendFrom(2)) << batch;
        EXPECT_EQ(list({1}), table.keys()) << batch;
        EXPECT_EQ(height, table.index.totalHeight()) << batch;
        // The same batch in order then goes in as a reload would place it.
        rows->row(batch + 1)->value = 10000;
        ASSERT_TRUE(table.order.appendFrom(2)) << batch;
        EXPECT_EQ("", compareWithReload(table, rows.get(), column, false)) << batch;
        EXPECT_EQ((int)batch, table.index.rowOfKey(batch + 1)) << batch;
    }
}

TEST(TableHierarchy, LateParentIndentsItsChildrenAndSortsThemUnderIt) {
    Reference<Rows> rows(new Rows);
    Reference<ColumnEntry> column(numberEntry());
    rows->add(1, 50);
    rows->add(11, 10, 5); // child of 5, which is not there yet
    rows->add(12, 90, 5);
    rows->add(2, 20);
    Table table(rows.get(), false, true);
    table.sortBy(column, false);
    table.order.reload();
    EXPECT_EQ(list({11, 2, 1, 12}), table.keys());
    rows->add(5, 60);
    table.order.placeKey(5);
    EXPECT_TRUE(table.order.needSort);
    EXPECT_EQ(list({2, 1, 5, 11, 12}), table.shown());
    table.order.hierarchy.refreshPaths();
    EXPECT_EQ(1u, table.order.hierarchy.depthOf(static_cast<RowGroup*>(table.index.at(3).group())));
    EXPECT_EQ("", compareWithReload(table, rows.get(), column, false));
    // The parent leaves: its children go back to the top level.
    rows->remove(5);
    table.order.removeKey(5);
    EXPECT_EQ(list({11, 2, 1, 12}), table.shown());
    EXPECT_EQ("", compareWithReload(table, rows.get(), column, false));
}

TEST(TableHierarchy, LoopsAndEndlessChainsAreCut) {
    Reference<Rows> rows(new Rows);
    Reference<ColumnEntry> column(numberEntry());
    rows->add(1, 10, 2);
    rows->add(2, 20, 3);
    rows->add(3, 30, 1); // 1 -> 2 -> 3 -> 1
    rows->add(4, 40, 4); // its own parent
    for (unsigned int k = 100; k < 300; ++k)
        rows->add(k, (int)k, k + 1); // a chain 200 deep
    Table table(rows.get(), false, true);
    table.sortBy(column, false);
    table.order.reload();
    EXPECT_EQ(204u, table.index.size());
    table.order.hierarchy.refreshPaths();
    for (unsigned int i = 0; i < table.index.size(); ++i)
        EXPECT_LE(table.order.hierarchy.depthOf(static_cast<RowGroup*>(table.index.at(i).group())),
                  MAX_ROW_DEPTH);
    // A late change that would close a loop is refused; rows stay.
    rows->row(300 - 1)->parent = 100;
    table.order.placeKey(299);
    rows->row(4)->parent = 1;
    table.order.placeKey(4);
    EXPECT_EQ(204u, table.shown().size());
    // Breaking the loop hangs the refused groups where their objects say:
    // 3 at the top, 2 under it, 1 under 2, and 4 under 1.
    rows->row(3)->parent = NO_KEY;
    table.order.placeKey(3);
    std::vector<unsigned int> shown = table.shown();
    EXPECT_EQ(list({3, 2, 1, 4}), std::vector<unsigned int>(shown.begin(), shown.begin() + 4));
    table.order.hierarchy.refreshPaths();
    EXPECT_EQ(3u, table.order.hierarchy.depthOf(static_cast<RowGroup*>(table.index.at(3).group())));
    // Everything unwinds cleanly (the group checks would end the process).
    for (unsigned int k = 100; k < 300; ++k) {
        rows->remove(k);
        table.order.removeKey(k);
    }
    table.order.reload();
    EXPECT_EQ(list({3, 2, 1, 4}), table.shown());
}

TEST(TableHierarchy, RandomEventsMatchAFreshReload) {
    for (unsigned int seed = 1; seed <= 8; ++seed) {
        std::mt19937 rng(seed);
        Reference<Rows> rows(new Rows);
        // Seeds 1 and 5 keep order keys beside flat rows (ties among the
        // values go by key; 5 descending, with headings), 7 compares the
        // objects.
        Reference<ColumnEntry> column(numberEntry(0, seed % 4 == 1));
        bool strict = seed % 3 == 0, tree = seed % 2 == 0;
        Table table(rows.get(), strict, tree, seed % 3 != 1);
        table.sortBy(column, seed % 5 == 0);
        table.order.reload();
        unsigned int nextKey = 1;
        for (int step = 0; step < 400; ++step) {
            unsigned int op = rng() % 10;
            unsigned int any = rows->order.empty() ? 0 : rows->order[rng() % rows->order.size()];
            if (op < 4 || !any) {
                unsigned int key = nextKey++;
                // Parents below the key keep the hierarchy free of loops
                // while still arriving after their children.
                unsigned int parent = rng() % 3 == 0 ? NO_KEY : (unsigned int)(rng() % (key + 5));
                Row* row = rows->add(key, (int)(rng() % 60), parent < key ? parent : NO_KEY);
                row->hidden = rng() % 6 == 0;
                table.order.placeKey(key);
            } else if (op < 6) {
                rows->row(any)->value = (int)(rng() % 60);
                table.order.placeKey(any);
            } else if (op == 6) {
                rows->row(any)->hidden = !rows->row(any)->hidden;
                table.order.placeKey(any);
            } else if (op == 7) {
                rows->row(any)->parent = rng() % 2 ? NO_KEY : (unsigned int)(rng() % (any + 1));
                table.order.placeKey(any);
            } else if (op == 8) {
                rows->remove(any);
                table.order.removeKey(any);
            } else {
                rows->order.erase(std::find(rows->order.begin(), rows->order.end(), any));
                rows->order.insert(rows->order.begin() + (long)(rng() % (rows->order.size() + 1)),
                                   any);
                table.order.moveKey(any);
            }
            ASSERT_EQ("", compareWithReload(table, rows.get(), column, seed % 5 == 0))
                << "seed " << seed << " step " << step << " op " << op;
            if (strict || tree)
                continue;
            // Flat and sorted: by value in the key's direction, then by key,
            // checked apart from the table's own comparison.
            std::vector<unsigned int> shown = table.shown();
            for (size_t i = 1; i < shown.size(); ++i) {
                int a = rows->row(shown[i - 1])->value, b = rows->row(shown[i])->value;
                bool inOrder = a == b ? shown[i - 1] < shown[i] : (seed % 5 == 0) == (a > b);
                ASSERT_TRUE(inOrder) << "seed " << seed << " step " << step << " at " << i;
            }
        }
    }
}

// A row's group and its order key share a word: a table that leaves its
// hierarchy keeps the groups of rows placed before its reload, and one that
// enters it reads the order keys of flat rows as no group.
TEST(TableHierarchy, LeavingAndEnteringTheHierarchyKeepsGroupsAndOrderKeysApart) {
    Reference<Rows> rows(new Rows);
    Reference<ColumnEntry> column(numberEntry(0, true));
    rows->add(1, 50);
    rows->add(11, 10, 1);
    rows->add(12, 90, 1);
    rows->add(2, 20);
    Table table(rows.get(), false, true);
    table.sortBy(column, false);
    table.order.reload();
    EXPECT_EQ(list({2, 1, 11, 12}), table.shown());

    table.order.hierarchy.enabled = false;
    rows->row(11)->value = 15;
    table.order.placeKey(11);
    rows->add(3, 30);
    table.order.placeKey(3);
    table.order.hierarchy.refreshPaths();
    int placed = table.index.rowOfKey(11);
    ASSERT_GE(placed, 0);
    EXPECT_EQ(1u, table.order.hierarchy.depthOf(
                      static_cast<RowGroup*>(table.index.at((unsigned int)placed).group())));
    table.order.reload();
    EXPECT_EQ(list({11, 2, 3, 1, 12}), table.shown());
    EXPECT_EQ("", compareWithReload(table, rows.get(), column, false));

    table.order.hierarchy.enabled = true;
    rows->row(12)->value = 5;
    table.order.placeKey(12);
    table.order.reload();
    EXPECT_EQ(list({2, 3, 1, 12, 11}), table.shown());
    EXPECT_EQ("", compareWithReload(table, rows.get(), column, false));
    // Everything unwinds cleanly (the group checks would end the process).
    for (unsigned int k : {11u, 1u, 12u, 2u, 3u}) {
        rows->remove(k);
        table.order.removeKey(k);
    }
    table.order.reload();
    EXPECT_TRUE(table.shown().empty());
}
