// The table's visible-row index against a plain vector of rows: random
// reloads, inserts, removals and height and heading changes, each followed by
// the queries (row at a y with its heading flag, top of a row, row of a key,
// total height, the walk in order), with keys asked only now and then so
// that edits also land before the key hash is built; the heading that a
// removed row hands to the next one; and a table large enough for the index
// to grow several levels and shrink back, with sorted placement reading the
// rows' current objects.
#include "widgets/table_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <stdint.h>
#include <vector>

namespace {

struct Plain {
    RowEntry entry;
    unsigned int key;
};

RowEntry entryOf(unsigned int height, unsigned char heading) {
    RowEntry e = {nullptr, {nullptr}, height, heading, 0};
    return e;
}

class RowIndexCheck {
public:
    void check(TableRowIndex const& index, std::mt19937& rng) {
        ASSERT_EQ(plain.size(), index.size());
        int total = 0;
        for (Plain const& p : plain)
            total += (int)p.entry.height + p.entry.headingHeight;
        ASSERT_EQ(total, index.totalHeight());
        unsigned int walked = 0;
        index.forEach([&](RowEntry const& entry, unsigned int key) {
            ASSERT_LT(walked, plain.size());
            EXPECT_EQ(plain[walked].key, key);
            EXPECT_EQ(plain[walked].entry.height, entry.height);
            ++walked;
        });
        ASSERT_EQ(plain.size(), walked);
        if (plain.empty()) {
            EXPECT_EQ(-1, index.rowAt(0, nullptr));
            return;
        }
        bool askKeys = rng() % 3 == 0;
        for (int probe = 0; probe < 20; ++probe) {
            unsigned int row = rng() % plain.size();
            int top = 0;
            for (unsigned int i = 0; i < row; ++i)
                top += (int)plain[i].entry.height + plain[i].entry.headingHeight;
            ASSERT_EQ(top, index.topOf(row));
            ASSERT_EQ(plain[row].key, index.keyAt(row));
            ASSERT_EQ(plain[row].entry.height, index.at(row).height);
            if (askKeys) {
                ASSERT_EQ((int)row, index.rowOfKey(plain[row].key));
            }
            int band = (int)plain[row].entry.height + plain[row].entry.headingHeight;
            if (band > 0) {
                int y = top + (int)(rng() % band);
                bool inHeading = true;
                ASSERT_EQ((int)row, index.rowAt(y, &inHeading));
                ASSERT_EQ(y - top < plain[row].entry.headingHeight, inHeading);
            }
        }
        EXPECT_EQ(-1, index.rowAt(total, nullptr));
        EXPECT_EQ(-1, index.rowAt(-1, nullptr));
        if (askKeys) {
            EXPECT_EQ(-1, index.rowOfKey(0xFFFFFFF0u));
        }
    }

    std::vector<Plain> plain;
};

TEST(TableRowIndex, MatchesAPlainVectorUnderRandomEdits) {
    std::mt19937 rng(7);
    TableRowIndex index;
    RowIndexCheck model;
    unsigned int nextKey = 1;
    for (int step = 0; step < 3000; ++step) {
        unsigned int op = rng() % 100;
        unsigned int n = model.plain.size();
        if (op < 2) {
            // Reload with a fresh sequence.
            unsigned int count = rng() % 300;
            vector<RowEntry> entries;
            vector<unsigned int> keys;
            model.plain.clear();
            for (unsigned int i = 0; i < count; ++i) {
                Plain p = {entryOf(1 + rng() % 40, (unsigned char)(rng() % 4 == 0 ? 5 : 0)),
                           nextKey++};
                model.plain.push_back(p);
                entries.push_back(p.entry);
                keys.push_back(p.key);
            }
            index.assign(entries, keys);
        } else if (op < 45) {
            unsigned int at = rng() % (n + 1);
            Plain p = {entryOf(1 + rng() % 60, (unsigned char)(rng() % 5 == 0 ? 7 : 0)), nextKey++};
            model.plain.insert(model.plain.begin() + at, p);
            index.insert(at, p.entry, p.key);
        } else if (op < 75 && n > 0) {
            unsigned int at = rng() % n;
            unsigned char heading = model.plain[at].entry.headingHeight;
            model.plain.erase(model.plain.begin() + at);
            if (heading != 0 && at < model.plain.size())
                model.plain[at].entry.headingHeight = heading;
            index.remove(at);
        } else if (op < 90 && n > 0) {
            unsigned int at = rng() % n;
            // Heights past 16 bits stay whole.
            unsigned int h = rng() % 10 == 0 ? 70000 + rng() % 100 : rng() % 50;
            model.plain[at].entry.height = h;
            index.setHeight(at, h);
        } else if (n > 0) {
            unsigned int at = rng() % n;
            unsigned char h = (unsigned char)(rng() % 3 == 0 ? 0 : 2 + rng() % 6);
            model.plain[at].entry.headingHeight = h;
            index.setHeading(at, h);
        }
        model.check(index, rng);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

TEST(TableRowIndex, AppendedRowsStayEditable) {
    // Appends, one by one or in runs, leave full leaves behind them; rows
    // then go in and out anywhere, before and after the key hash exists.
    std::mt19937 rng(11);
    TableRowIndex index;
    RowIndexCheck model;
    unsigned int nextKey = 1;
    for (int step = 0; step < 2000; ++step) {
        unsigned int n = model.plain.size();
        unsigned int op = rng() % 100;
        unsigned int at = op < 60 ? n : rng() % (n + 1);
        if (op < 20) {
            vector<RowEntry> entries;
            vector<unsigned int> keys;
            for (unsigned int run = rng() % 150; run > 0; --run) {
                Plain p = {entryOf(1 + rng() % 30, 0), nextKey++};
                model.plain.push_back(p);
                entries.push_back(p.entry);
                keys.push_back(p.key);
            }
            index.append(entries, keys);
        } else if (op < 90) {
            Plain p = {entryOf(1 + rng() % 30, 0), nextKey++};
            model.plain.insert(model.plain.begin() + at, p);
            index.insert(at, p.entry, p.key);
        } else if (n > 0) {
            at = rng() % n;
            model.plain.erase(model.plain.begin() + at);
            index.remove(at);
        }
        if (step % 50 == 0 || step > 1950) {
            model.check(index, rng);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

TEST(TableRowIndex, RemovedRowHandsItsHeadingToTheNextRow) {
    TableRowIndex index;
    vector<RowEntry> entries;
    vector<unsigned int> keys;
    entries.push_back(entryOf(16, 21));
    entries.push_back(entryOf(16, 0));
    entries.push_back(entryOf(16, 23));
    for (unsigned int k : {10u, 11u, 12u})
        keys.push_back(k);
    index.assign(entries, keys);
    index.remove(0);
    EXPECT_EQ(21, index.at(0).headingHeight);
    EXPECT_EQ(21 + 16 + 23 + 16, index.totalHeight());
    // Removing the last row leaves no row to take its heading.
    index.remove(1);
    EXPECT_EQ(21 + 16, index.totalHeight());
    EXPECT_EQ(0, index.rowOfKey(11));
    EXPECT_EQ(-1, index.rowOfKey(12));
    // A point in the heading answers no row but names the heading.
    bool inHeading = false;
    EXPECT_EQ(0, index.rowAt(3, &inHeading));
    EXPECT_TRUE(inHeading);
}

TEST(TableRowIndex, HugeRowsDoNotWrapTheTotal) {
    TableRowIndex index;
    vector<RowEntry> entries;
    vector<unsigned int> keys;
    for (unsigned int i = 0; i < 3; ++i) {
        entries.push_back(entryOf(0x70000000u, 0));
        keys.push_back(i);
    }
    index.assign(entries, keys);
    EXPECT_EQ(0x7FFFFFFF, index.totalHeight());
    EXPECT_EQ(0x70000000, index.topOf(1));
    EXPECT_EQ(0x7FFFFFFF, index.topOf(2));
    EXPECT_EQ(1, index.rowAt(0x70000001, nullptr));
}

// The ordering value a test row carries in its object pointer.
IObject* valueObject(unsigned long long v) {
    return reinterpret_cast<IObject*>((uintptr_t)v);
}

unsigned long long valueOf(RowEntry const& e) {
    return (unsigned long long)reinterpret_cast<uintptr_t>(e.object);
}

// The key index over close keys (an array by key) and spread ones (the
// hash): after a reload of shuffled keys, some shown twice, every key finds
// its first row; keys added below and above the others, and one far away
// that makes close keys spread, are found too, and so are the rows before.
TEST(TableRowIndex, KeyIndexFindsEveryFirstRow) {
    struct Layout {
        char const* name;
        unsigned int step;
    } const layouts[] = {{"close keys", 1}, {"spread keys", 7}};
    for (Layout const& layout : layouts) {
        SCOPED_TRACE(layout.name);
        std::mt19937 rng(5);
        unsigned int const rows = 20000;
        unsigned int const base = 50000;
        std::vector<unsigned int> keys(rows);
        for (unsigned int i = 0; i < rows; ++i)
            keys[i] = base + i * layout.step;
        std::shuffle(keys.begin(), keys.end(), rng);
        // Repeats later in the order: the earlier row keeps the key.
        for (unsigned int i = 0; i < 200; ++i)
            keys[rows - 1 - i] = keys[i * 50];
        vector<RowEntry> entries(rows, entryOf(1, 0));
        vector<unsigned int> order(keys.data(), keys.data() + rows);
        TableRowIndex index;
        index.assign(entries, order);
        std::map<unsigned int, int> first;
        for (unsigned int i = 0; i < rows; ++i)
            first.insert(std::make_pair(keys[i], (int)i));
        for (unsigned int i = 0; i < rows; ++i)
            ASSERT_EQ(first[keys[i]], index.rowOfKey(keys[i])) << "row " << i;
        EXPECT_EQ(-1, index.rowOfKey(base - 1));
        EXPECT_EQ(-1, index.rowOfKey(base + rows * layout.step));
        // New keys below and above, at the front; then one far away.
        std::vector<unsigned int> added;
        for (unsigned int k = 1; k <= 15000; ++k)
            added.push_back(k % 2 ? base - k : base + rows * layout.step + k);
        added.push_back(0xFFFFFFF0u);
        for (unsigned int key : added)
            index.insert(0, entryOf(1, 0), key);
        unsigned int n = added.size();
        for (unsigned int k = 0; k < n; ++k)
            ASSERT_EQ((int)(n - 1 - k), index.rowOfKey(added[k])) << "key " << added[k];
        for (unsigned int i = 0; i < rows; i += 7)
            ASSERT_EQ(first[keys[i]] + (int)n, index.rowOfKey(keys[i])) << "row " << i;
        // A removed row's key goes; a repeated key's later row does not
        // take it over while the first stays.
        index.remove(n + (unsigned int)first[keys[0]]);
        EXPECT_EQ(-1, index.rowOfKey(keys[0]));
        index.remove(0);
        EXPECT_EQ(-1, index.rowOfKey(0xFFFFFFF0u));
        EXPECT_EQ((int)(n - 2), index.rowOfKey(added[0]));
    }
}

// Several thousand rows placed in sorted order by the index's own descent,
// checked against a sorted vector while the index grows levels, after every
// object changes in place (the descent must see the new objects), and while
// removals from the front, the back and the middle shrink it to nothing.
TEST(TableRowIndex, SortedPlacementWhileGrowingAndShrinking) {
    std::mt19937 rng(11);
    TableRowIndex index;
    std::vector<Plain> plain;
    auto place = [&index](unsigned long long v) {
        return index.partitionPoint(
            [v](RowEntry const& other, unsigned int) { return valueOf(other) < v; });
    };
    auto verify = [&](char const* stage) {
        SCOPED_TRACE(stage);
        ASSERT_EQ(plain.size(), index.size());
        unsigned int i = 0;
        long long total = 0;
        index.forEach([&](RowEntry const& entry, unsigned int key) {
            ASSERT_EQ(plain[i].key, key);
            ASSERT_EQ(valueOf(plain[i].entry), valueOf(entry));
            total += entry.height;
            ++i;
        });
        ASSERT_EQ(total, index.totalHeight());
        for (int probe = 0; probe < 50 && !plain.empty(); ++probe) {
            unsigned int row = rng() % plain.size();
            ASSERT_EQ((int)row, index.rowOfKey(plain[row].key));
            unsigned long long v = valueOf(plain[row].entry);
            unsigned int expected = 0;
            while (expected < plain.size() && valueOf(plain[expected].entry) < v)
                ++expected;
            ASSERT_EQ(expected, place(v));
            ASSERT_EQ(index.topOf(row), index.topOf(row + 1) - (int)plain[row].entry.height);
            ASSERT_EQ((int)row, index.rowAt(index.topOf(row), nullptr));
        }
    };
    unsigned int nextKey = 1;
    index.rowOfKey(0); // the key hash exists from the start
    for (int step = 0; step < 6000; ++step) {
        unsigned long long v = 2 + (rng() % 100000) * 2;
        Plain p = {entryOf(1 + rng() % 30, 0), nextKey++};
        p.entry.object = valueObject(v);
        unsigned int at = place(v);
        plain.insert(plain.begin() + at, p);
        index.insert(at, p.entry, p.key);
        if (step % 1500 == 0)
            verify("growing");
    }
    verify("grown");
    // New objects in the same order: a descent on stale copies goes astray.
    for (unsigned int row = 0; row < plain.size(); ++row) {
        unsigned long long v = valueOf(plain[row].entry) * 3 + 1;
        plain[row].entry.object = valueObject(v);
        index.setObject(row, valueObject(v));
    }
    verify("objects replaced");
    for (int step = 0; !plain.empty(); ++step) {
        unsigned int n = plain.size();
        unsigned int at = step % 3 == 0 ? 0 : step % 3 == 1 ? n - 1 : rng() % n;
        plain.erase(plain.begin() + at);
        index.remove(at);
        if (step % 1000 == 0)
            verify("shrinking");
    }
    verify("empty");
    EXPECT_EQ(-1, index.rowOfKey(1));
    // Empty again, it takes rows as before.
    RowEntry e = entryOf(9, 0);
    index.insert(0, e, 77);
    EXPECT_EQ(0, index.rowOfKey(77));
    EXPECT_EQ(9, index.totalHeight());
}

} // namespace
