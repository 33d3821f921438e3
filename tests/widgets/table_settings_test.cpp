// The table's settings record: the title hash, the exact bytes of "cols"
// and "mode", loading records of any order and length, records found by
// their titles whatever their hashes, and the filter rows' id list, over a
// fake host in place of the table.
#include "log_capture.h"

#include "data/object_map.h"
#include "uik/settings_manager.h"
#include "uik/settings_message.h"
#include "widgets/table_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string bytesOf(string const& s) {
    return std::string(s.data(), s.size());
}

string toString(std::string const& s) {
    return string(s.data(), (unsigned int)s.size());
}

// A table's state as the settings see it: the four built-in entries, the
// owner's columns and "Comment"; filter rows as their saved "col" texts.
class FakeTable : public ITableSettingsHost {
public:
    explicit FakeTable(std::vector<char const*> const& owners) {
        struct {
            char const* title;
            bool column;
        } const builtIns[] = {{"#", true}, {"", true}, {"_name", false}, {"_value", false}};
        for (auto const& b : builtIns)
            add(b.title, b.column, 24);
        for (char const* title : owners)
            add(title, true, 80);
        add("Comment", true, 100);
    }
    void add(char const* title, bool column, int width) {
        static RowSources noSources;
        Reference<IColumn> object(column ? createPositionColumn(&noSources) : nullptr);
        columns.push_back(Reference<ColumnEntry>(
            new ColumnEntry(0, object, title, width, string(), true, nullptr)));
    }
    ColumnEntry* owner(unsigned int n) { return columns[4 + n]; }

    ColumnEntries const& settingsColumns() override { return columns; }
    void getSettingsSortKeys(vector<SettingsSortKey>& out) override { out = keys; }
    void setSettingsSortKeys(vector<SettingsSortKey> const& in) override { keys = in; }
    unsigned int getModeBits() override { return mode; }
    void setModeBits(unsigned int bits) override {
        mode = bits;
        ++modeLoads;
    }
    unsigned int filterRowCount() override { return (unsigned int)rows.size(); }
    void appendFilterRow() override {
        if (appendAdds)
            rows.push_back(std::string());
    }
    void saveFilterRow(unsigned int row, IMessage* record) override {
        if (!rows[row].empty())
            record->set("col", toString(rows[row]));
    }
    void loadFilterRow(unsigned int row, IMessage* record) override {
        string const* col = record->get("col");
        rows[row] = col ? bytesOf(*col) : std::string();
    }
    void showLoadedFilters() override { ++shown; }

    ColumnEntries columns;
    vector<SettingsSortKey> keys;
    unsigned int mode = 0;
    int modeLoads = 0;
    std::vector<std::string> rows;
    int shown = 0;
    bool appendAdds = true;
};

std::string idList(std::vector<unsigned int> const& ids) {
    std::string list;
    for (unsigned int id : ids)
        list += std::string{(char)id, (char)(id >> 8), (char)(id >> 16), (char)(id >> 24)};
    return list;
}

class TableSettingsTest : public ::testing::Test {
protected:
    void TearDown() override { releaseSettingsManager(); }
    std::string saved(FakeTable& table, char const* key) {
        Reference<IMessage> message(createMessage());
        saveTableSettings(&table, message, 0);
        string const* value = message->get(key);
        return value ? bytesOf(*value) : std::string("(none)");
    }
};

TEST_F(TableSettingsTest, TitleHashes) {
    struct {
        char const* title;
        unsigned int hash;
    } const cases[] = {
        {"", 0},
        {"abc", 0x0123},
        {"ab", 0xA0},
        {"qB", 0xA0},
        // 20 bytes: bits shifted past 16 fold back in, past 32 drop out.
        {"aaaaaaaaaaaaaaaaaaaa", 0xFDD0},
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.hash, columnNameHash(c.title)) << c.title;
}

TEST_F(TableSettingsTest, ColumnRecordBytes) {
    FakeTable table({"abc", "Value"});
    // All defaults and no sort key: nothing to write.
    EXPECT_EQ("", saved(table, "cols"));
    // Wider than the default, not a sort key.
    table.owner(0)->width = 150;
    EXPECT_EQ(std::string("\x23\x01\x9E\x25\x00\x00", 6), saved(table, "cols"));
    // Widths past 1022 are stored as 1022 (0x3FF means "unchanged").
    table.owner(0)->width = 5000;
    EXPECT_EQ(std::string("\x23\x01\x9E\xFF\x00\x00", 6), saved(table, "cols"));
    table.owner(0)->width = table.owner(0)->defaultWidth;
    // A hidden column, and sort keys: "Value" descending first, "abc"
    // ascending second.
    table.owner(1)->visible = false;
    table.keys.push_back(SettingsSortKey{table.owner(1), true});
    table.keys.push_back(SettingsSortKey{table.owner(0), false});
    unsigned int valueHash = columnNameHash("Value");
    std::string expected("\x23\x01\xE6\xFF\x00\x00", 6);
    expected +=
        std::string{(char)(valueHash & 0xFF), (char)(valueHash >> 8), (char)0xC0, (char)0xFF, 0, 0};
    EXPECT_EQ(expected, saved(table, "cols"));
}

TEST_F(TableSettingsTest, ModeWordRoundTrips) {
    FakeTable table({"Name"});
    table.mode = TABLE_MODE_STRICT_ORDER | TABLE_MODE_CATEGORIES | TABLE_MODE_OWN_INLINE_COMMENTS;
    EXPECT_EQ(std::string("\x15\x00\x00\x00", 4), saved(table, "mode"));

    Reference<IMessage> message(createMessage());
    // Shorter than 4 bytes: ignored.
    message->set("mode", string("\x01\x00", 2));
    FakeTable other({"Name"});
    loadTableSettings(&other, message);
    EXPECT_EQ(0, other.modeLoads);
    message->set("mode", string("\x0B\x00\x00\x00\x99", 5));
    loadTableSettings(&other, message);
    EXPECT_EQ(1, other.modeLoads);
    EXPECT_EQ(0x0Bu, other.mode);
}

// "Peer" and "Port" hash alike: each record is found by its title, in any
// column order, and nothing is logged; records saved without titles (or
// with titles that do not name each record) are found by hash and order.
TEST_F(TableSettingsTest, RecordsAreFoundByTitleWhateverTheirHashes) {
    ASSERT_EQ(columnNameHash("Peer"), columnNameHash("Port"));
    FakeTable table({"Port", "Other", "Peer"});
    table.owner(0)->width = 50;
    table.owner(2)->visible = false;
    LogCapture log;
    Reference<IMessage> message(createMessage());
    saveTableSettings(&table, message, 0);
    EXPECT_FALSE(log.contains("collides")) << log.text();
    EXPECT_EQ(std::string("Port\0Peer\0", 10), bytesOf(*message->get("coltitles")));

    struct Case {
        char const* why;
        std::vector<char const*> columns;
        char const* titles; // null: as saved; else the "coltitles" given
        unsigned int port, peer;
    } const cases[] = {
        {"the saved order", {"Port", "Other", "Peer"}, nullptr, 0, 2},
        {"another order", {"Peer", "Other", "Port"}, nullptr, 2, 0},
        {"Port gone", {"Other", "Peer"}, nullptr, 9, 1},
        {"titles that miss a record", {"Port", "Other", "Peer"}, "Port", 0, 2},
    };
    for (Case const& c : cases) {
        Reference<IMessage> loaded(createMessage());
        loaded->set("cols", *message->get("cols"));
        if (c.titles)
            loaded->set("coltitles", string(c.titles));
        else
            loaded->set("coltitles", *message->get("coltitles"));
        FakeTable reopened(c.columns);
        loadTableSettings(&reopened, loaded);
        for (unsigned int i = 0; i < c.columns.size(); ++i) {
            ColumnEntry* column = reopened.owner(i);
            EXPECT_EQ(i == c.port ? 50 : 80, column->width)
                << c.why << ": " << column->title.c_str();
            EXPECT_EQ(i != c.peer, column->visible) << c.why << ": " << column->title.c_str();
        }
    }
}

TEST_F(TableSettingsTest, LoadingSearchesOnlyForward) {
    FakeTable table({"First", "Second"});
    table.owner(0)->width = 60;
    table.owner(1)->width = 70;
    std::string cols = saved(table, "cols");
    ASSERT_EQ(12u, cols.size());
    // Reversed: "Second" matches, then "First" lies behind it and is skipped;
    // a trailing 5-byte piece is ignored.
    std::string reversed = cols.substr(6, 6) + cols.substr(0, 6) + std::string(5, '\x01');
    FakeTable reopened({"First", "Second"});
    Reference<IMessage> message(createMessage());
    message->set("cols", toString(reversed));
    loadTableSettings(&reopened, message);
    EXPECT_EQ(80, reopened.owner(0)->width);
    EXPECT_EQ(70, reopened.owner(1)->width);
    // No record gave a sort position: the first owner column, ascending.
    ASSERT_EQ(1u, reopened.keys.size());
    EXPECT_EQ(reopened.owner(0), reopened.keys[0].entry);
    EXPECT_FALSE(reopened.keys[0].descending);
}

TEST_F(TableSettingsTest, SortKeysAndVisibilityRoundTrip) {
    FakeTable table({"A", "B", "C"});
    table.owner(2)->visible = false;
    table.keys.push_back(SettingsSortKey{table.owner(2), false});
    table.keys.push_back(SettingsSortKey{table.owner(0), true});
    Reference<IMessage> message(createMessage());
    saveTableSettings(&table, message, 0);

    FakeTable reopened({"A", "B", "C"});
    loadTableSettings(&reopened, message);
    EXPECT_FALSE(reopened.owner(2)->visible);
    EXPECT_TRUE(reopened.owner(0)->visible);
    ASSERT_EQ(2u, reopened.keys.size());
    EXPECT_EQ(reopened.owner(2), reopened.keys[0].entry);
    EXPECT_FALSE(reopened.keys[0].descending);
    EXPECT_EQ(reopened.owner(0), reopened.keys[1].entry);
    EXPECT_TRUE(reopened.keys[1].descending);
    // A record naming "_name" (no column object) as primary key and shown
    // is skipped: the first owner column becomes the key.
    message->set("cols", string("\xBB\x07\x01\x00\x00\x00", 6));
    ASSERT_EQ(0x07BBu, columnNameHash("_name"));
    reopened.columns[2]->visible = false;
    loadTableSettings(&reopened, message);
    EXPECT_FALSE(reopened.columns[2]->visible);
    ASSERT_EQ(1u, reopened.keys.size());
    EXPECT_EQ(reopened.owner(0), reopened.keys[0].entry);
}

TEST_F(TableSettingsTest, FilterRowIds) {
    FakeTable table({"Name"});
    table.rows = {"Name", "Name", "Name"};
    Reference<IMessage> message(createMessage());
    // An old list of five ids, two of them named records.
    unsigned int first = 0, second = 0;
    getSettings(0xFFFFFFFFu, &first, 1);
    getSettings(0xFFFFFFFFu, &second, 1);
    std::string ids;
    for (unsigned int id : {first, second, 900u, 901u, 902u})
        ids += std::string{(char)id, (char)(id >> 8), (char)(id >> 16), (char)(id >> 24)};
    message->set("filters", toString(ids));
    saveTableSettings(&table, message, 0);
    std::string list = bytesOf(*message->get("filters"));
    ASSERT_EQ(12u, list.size());
    EXPECT_EQ(ids.substr(0, 8), list.substr(0, 8));
    EXPECT_EQ(std::string("Name"), bytesOf(*getSettings(first, nullptr, 0)->get("col")));

    FakeTable reopened({"Name"});
    loadTableSettings(&reopened, message);
    EXPECT_EQ(3u, reopened.rows.size());
    EXPECT_EQ(1, reopened.shown);
    loadTableSettings(&reopened, message);
    EXPECT_EQ(3u, reopened.rows.size()) << "a second load makes no extra rows";

    // Without "cols" no filter row comes back.
    message->erase("cols");
    FakeTable bare({"Name"});
    loadTableSettings(&bare, message);
    EXPECT_TRUE(bare.rows.empty());
    EXPECT_EQ(0, bare.shown);
}

// A damaged list: words that name no record make no row, and no list makes
// more rows than the table has columns.
TEST_F(TableSettingsTest, FilterRowsComeOnlyFromNamedRecordsUpToTheColumnCount) {
    unsigned int named[2] = {0, 0};
    for (unsigned int& id : named)
        getSettings(0xFFFFFFFFu, &id, 1)->set("col", "Name");
    std::vector<unsigned int> many;
    for (unsigned int i = 0; i < 40; ++i) {
        unsigned int id = 0;
        getSettings(0xFFFFFFFFu, &id, 1);
        many.push_back(id);
    }
    std::vector<unsigned int> sparse(3000, 0xDEAD0000u);
    sparse[10] = named[0];
    sparse[2999] = named[1];
    struct Case {
        char const* name;
        std::vector<unsigned int> ids;
        unsigned int rows;
    } const cases[] = {
        {"thousands of unknown ids", sparse, 2},
        {"more records than columns", many, 6},
        {"only unknown ids", {0xDEAD0001u, 0xDEAD0002u}, 0},
    };
    for (Case const& c : cases) {
        std::string list;
        for (unsigned int id : c.ids)
            list += std::string{(char)id, (char)(id >> 8), (char)(id >> 16), (char)(id >> 24)};
        Reference<IMessage> message(createMessage());
        FakeTable table({"Name"});
        message->set("cols", toString(saved(table, "cols")));
        message->set("filters", toString(list));
        loadTableSettings(&table, message);
        EXPECT_EQ(c.rows, table.rows.size()) << c.name;
        EXPECT_EQ(c.rows ? 1 : 0, table.shown) << c.name;
    }
}

TEST_F(TableSettingsTest, AnEmptiedRowDoesNotBringBackItsOldRecord) {
    FakeTable table({"Name"});
    table.rows = {"Name"};
    Reference<IMessage> message(createMessage());
    saveTableSettings(&table, message, 0);
    table.rows = {""};
    saveTableSettings(&table, message, 0);
    FakeTable reopened({"Name"});
    loadTableSettings(&reopened, message);
    ASSERT_EQ(1u, reopened.rows.size());
    EXPECT_EQ("", reopened.rows[0]);
}

// The list is outside input: ids that name another window's record, the
// table's own, the application's, another window's filter row or a row
// twice are not the table's. Nothing is written into those records, and
// removing the table's records leaves them.
TEST_F(TableSettingsTest, FilterRowsAreOnlyTheTablesOwnRecords) {
    FakeTable table({"Name"});
    unsigned int other = 0, otherRow = 0, ownRow = 0, self = 0;
    IMessage* otherRecord = getSettings(0xFFFFFFFFu, &other, 1);
    otherRecord->set("cols", toString(saved(table, "cols")));
    getSettings(0xFFFFFFFFu, &otherRow, 2)->set("col", "Theirs");
    otherRecord->set("filters", toString(idList({otherRow})));
    getSettings(0xFFFFFFFFu, &ownRow, 2)->set("col", "Name");
    IMessage* record = getSettings(0xFFFFFFFFu, &self, 1);
    record->set("cols", toString(saved(table, "cols")));
    record->set("filters", toString(idList({other, self, 0, otherRow, ownRow, ownRow})));

    loadTableSettings(&table, record);
    EXPECT_EQ((std::vector<std::string>{"Name"}), table.rows);
    EXPECT_EQ(idList({ownRow}), bytesOf(*record->get("filters")));

    table.rows = {"Name", "Name", "Name"};
    saveTableSettings(&table, record, 0);
    EXPECT_EQ(nullptr, otherRecord->get("col")) << "the other window's record is untouched";
    EXPECT_EQ("Theirs", bytesOf(*getSettings(otherRow, nullptr, 0)->get("col")));
    std::string list = bytesOf(*record->get("filters"));
    ASSERT_EQ(12u, list.size());
    EXPECT_EQ(idList({ownRow}), list.substr(0, 4));
    for (unsigned int at = 4; at < 12; at += 4)
        EXPECT_EQ(std::string::npos, idList({other, self, 0, otherRow}).find(list.substr(at, 4)));

    removeSettingsTree(self);
    EXPECT_EQ(otherRecord, getSettings(other, nullptr, 0));
    EXPECT_NE(nullptr, getSettings(otherRow, nullptr, 0));
    EXPECT_EQ(nullptr, getSettings(ownRow, nullptr, 0)) << "the table's own row goes with it";

    // A record holding "filters" but no "cols" restores no rows, and still
    // keeps only its own ids.
    IMessage* bare = getSettings(0xFFFFFFFFu, &self, 1);
    bare->set("filters", toString(idList({other, otherRow})));
    FakeTable unloaded({"Name"});
    loadTableSettings(&unloaded, bare);
    EXPECT_TRUE(unloaded.rows.empty());
    EXPECT_EQ("", bytesOf(*bare->get("filters")));
}

// A host whose append adds no row: the load ends and loads no row it lacks.
TEST_F(TableSettingsTest, ARowThatCannotBeAddedEndsTheRestore) {
    unsigned int row = 0;
    getSettings(0xFFFFFFFFu, &row, 1)->set("col", "Name");
    FakeTable table({"Name"});
    Reference<IMessage> message(createMessage());
    message->set("cols", toString(saved(table, "cols")));
    message->set("filters", toString(idList({row})));
    table.appendAdds = false;
    loadTableSettings(&table, message);
    EXPECT_TRUE(table.rows.empty());
}

} // namespace
