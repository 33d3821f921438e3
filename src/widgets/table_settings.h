// What a table keeps of the user's changes in its window's settings record:
// "mode" (a word of display-mode bits), "cols" (6-byte records of the
// columns that differ from their defaults: a hash of the title, visibility,
// sort position and direction, width), "coltitles" (the titles of the
// columns those records are of, in their order, each ended by a zero byte)
// and "filters" (the settings-record ids of the filter rows, each record
// holding "col", "op" and "val"). A record is found again by its title, so
// two columns whose titles hash alike never take each other's record; a
// record saved without titles is found by the hash, as it was written. The
// byte forms and the save and load rules live here, apart from the window,
// over the small host interface the table implements.
#pragma once

#include "base/string.h"
#include "base/vector.h"
#include "widgets/table_column.h"

class IMessage;

unsigned int const TABLE_MODE_STRICT_ORDER = 1u << 0;
unsigned int const TABLE_MODE_DETAIL = 1u << 1;
unsigned int const TABLE_MODE_CATEGORIES = 1u << 2;
unsigned int const TABLE_MODE_INLINE_COMMENTS = 1u << 3;
// The table's own inline-comments choice overrides the main window's.
unsigned int const TABLE_MODE_OWN_INLINE_COMMENTS = 1u << 4;

// Widths are 10 bits; this value means "the default width".
unsigned int const TABLE_WIDTH_UNCHANGED = 0x3FF;
unsigned int const TABLE_WIDTH_MOST = 1022;

// A sort key as the settings see it, primary first.
struct SettingsSortKey {
    ColumnEntry* entry;
    bool descending;
};

// The 16-bit hash of a column title that "cols" records carry.
unsigned int columnNameHash(string const& title);

// "cols" and "coltitles" of the columns (built-in entries 0-3 first, as in
// the table) and sort keys.
struct ColumnSettings {
    string records;
    string titles;
};
ColumnSettings encodeColumnSettings(ColumnEntries const& columns,
                                    vector<SettingsSortKey> const& keys);
// Applies the records to the columns' visibility and widths and answers the
// sort keys they give (the first owner column with a column object,
// ascending, when they give none). Titles that do not name every record
// (none, or damaged) leave the records to be found by their hashes.
void decodeColumnSettings(string const& records, string const* titles, ColumnEntries const& columns,
                          vector<SettingsSortKey>& keys);

class ITableSettingsHost {
public:
    virtual ColumnEntries const& settingsColumns() = 0;
    virtual void getSettingsSortKeys(vector<SettingsSortKey>& keys) = 0;
    virtual void setSettingsSortKeys(vector<SettingsSortKey> const& keys) = 0;
    virtual unsigned int getModeBits() = 0;
    virtual void setModeBits(unsigned int bits) = 0;
    virtual unsigned int filterRowCount() = 0;
    virtual void appendFilterRow() = 0;
    virtual void saveFilterRow(unsigned int row, IMessage* record) = 0;
    virtual void loadFilterRow(unsigned int row, IMessage* record) = 0;
    // Shows the filter bar, lays the table out and applies the rows.
    virtual void showLoadedFilters() = 0;

protected:
    ~ITableSettingsHost() {}
};

// flags + 1 are the flags of the filter rows' records.
void saveTableSettings(ITableSettingsHost* host, IMessage* message, unsigned int flags);
void loadTableSettings(ITableSettingsHost* host, IMessage* message);
