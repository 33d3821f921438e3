// The table's settings record: the byte forms of "mode", "cols",
// "coltitles" and "filters" and the rules for saving and loading them. A
// column is found again by its title; records saved before titles were
// kept find theirs by the hash of the title, searching forward from the
// column the previous record matched.
#include "widgets/table_settings.h"

#include "base/tree.h"
#include "uik/dpi.h"
#include "uik/pack.h"
#include "uik/settings_manager.h"
#include "uik/settings_message.h"

namespace {

unsigned int const RECORD_SIZE = 6;
unsigned int const VISIBILITY_UNCHANGED = 2;
unsigned int const NOT_SORTED = 7;
unsigned int const SORT_POSITIONS = 4;
unsigned int const ROW_RECORD_LOOKUP_FLAGS = 16384;

struct ColumnRecord {
    unsigned int hash;
    unsigned int visibility;
    unsigned int sortPosition;
    bool ascending;
    unsigned int width;
    bool marked;
};

void appendRecord(string& out, ColumnRecord const& r) {
    unsigned char bytes[RECORD_SIZE] = {
        (unsigned char)(r.hash & 0xFF),
        (unsigned char)(r.hash >> 8),
        (unsigned char)((r.visibility & 3) | (r.sortPosition & 7) << 2 | (r.ascending ? 0x20 : 0) |
                        (r.width & 3) << 6),
        (unsigned char)(r.width >> 2 & 0xFF),
        0,
        0,
    };
    out.append(reinterpret_cast<char const*>(bytes), RECORD_SIZE);
}

ColumnRecord readRecord(unsigned char const* p) {
    ColumnRecord r;
    r.hash = (unsigned int)p[0] | (unsigned int)p[1] << 8;
    r.visibility = p[2] & 3;
    r.sortPosition = p[2] >> 2 & 7;
    r.ascending = (p[2] & 0x20) != 0;
    r.width = (unsigned int)(p[2] >> 6) | (unsigned int)p[3] << 2;
    r.marked = true;
    return r;
}

ColumnRecord recordOf(ColumnEntry const* entry, unsigned int index) {
    ColumnRecord r = {columnNameHash(entry->title),
                      VISIBILITY_UNCHANGED,
                      NOT_SORTED,
                      false,
                      TABLE_WIDTH_UNCHANGED,
                      false};
    if (entry->width != entry->defaultWidth) {
        int width = entry->width < 0 ? 0 : entry->width;
        r.width = width > (int)TABLE_WIDTH_MOST ? TABLE_WIDTH_MOST : (unsigned int)width;
        r.marked = true;
    }
    if (index >= FIRST_OWNER_ENTRY && entry->visible != entry->defaultVisible) {
        r.visibility = entry->visible ? 1 : 0;
        r.marked = true;
    }
    return r;
}

vector<unsigned int> readIds(string const* value) {
    vector<unsigned int> ids;
    unpackArray32(value, ids);
    return ids;
}

string modeWord(unsigned int bits) {
    return packData(bits & 0x1Fu);
}

unsigned int const NO_RECORD_ID = 0xFFFFFFFFu;
// What a filter row's record may hold: the row's keys, and the id the
// settings file gives every record.
char const* const FILTER_ROW_KEYS[] = {"col", "op", "val", "id"};

// A window's or a pane's record always holds more than a filter row.
bool holdsOnlyAFilterRow(IMessage* record) {
    unsigned int known = 0;
    for (char const* key : FILTER_ROW_KEYS)
        known += record->get(key) != nullptr;
    return known == record->entryCount();
}

// The ids of "filters" that are the table's own filter rows. The list is
// outside input: an id naming another window's record, the table's own,
// the application's (0), or a row that another record also names would
// have rows written into that record, and removing this window's records
// would remove it. Each id counts once.
vector<unsigned int> ownFilterRowIds(IMessage* message) {
    vector<unsigned int> own;
    vector<unsigned int> listed = readIds(message->get("filters"));
    if (listed.empty())
        return own;
    tree<unsigned int> refused;
    vector<unsigned int> others;
    getSettingsManager()->collectSubRecordIds(message, others);
    for (unsigned int id : others)
        refused.insertUnique(id);
    for (unsigned int id : listed) {
        if (id == 0 || !refused.insertUnique(id).inserted)
            continue;
        IMessage* record = getSettings(id, nullptr, ROW_RECORD_LOOKUP_FLAGS);
        if (record && holdsOnlyAFilterRow(record))
            own.push_back(id);
    }
    return own;
}

// Keeps only the table's own ids under "filters", so that nothing later
// (a save, the removal of the window's records) reaches another record.
vector<unsigned int> keepOwnFilterRows(IMessage* message) {
    vector<unsigned int> own = ownFilterRowIds(message);
    string const* filters = message->get("filters");
    string kept = packArray32(own);
    if (filters && *filters != kept)
        message->set("filters", kept);
    return own;
}

// The titles of "coltitles", when they name exactly count records.
bool splitTitles(string const* value, unsigned int count, vector<string>& titles) {
    if (!value)
        return false;
    unsigned int start = 0;
    for (unsigned int i = 0; i < value->size(); ++i) {
        if ((*value)[i] != '\0')
            continue;
        titles.push_back(string(*value, start, i - start));
        start = i + 1;
    }
    return start == value->size() && titles.size() == count;
}

// Finds each record's column: by title where the titles name the records
// (the first column of that title not matched yet), else by hash, forward
// from the column matched before. -1 for a record that names none.
class ColumnMatcher {
public:
    ColumnMatcher(ColumnEntries const& columns, string const* titles, unsigned int records)
        : m_columns(columns), m_taken(columns.size(), 0), m_from(0) {
        m_byTitle = splitTitles(titles, records, m_titles);
        for (Reference<ColumnEntry> const& entry : columns)
            m_hashes.push_back(columnNameHash(entry->title));
    }

    int match(unsigned int record, unsigned int hash) {
        return m_byTitle ? matchTitle(m_titles[record]) : matchHash(hash);
    }

private:
    int matchTitle(string const& title) {
        for (unsigned int i = 0; i < m_columns.size(); ++i)
            if (!m_taken[i] && m_columns[i]->title == title) {
                m_taken[i] = 1;
                return (int)i;
            }
        return -1;
    }
    int matchHash(unsigned int hash) {
        unsigned int i = m_from;
        while (i < m_columns.size() && m_hashes[i] != hash)
            ++i;
        if (i >= m_columns.size() || !m_columns[i]->column)
            return -1;
        m_from = i + 1;
        return (int)i;
    }

    ColumnEntries const& m_columns;
    vector<unsigned int> m_hashes;
    vector<string> m_titles;
    vector<unsigned char> m_taken;
    unsigned int m_from;
    bool m_byTitle;
};

} // namespace

unsigned int columnNameHash(string const& title) {
    unsigned int h = 0;
    for (unsigned int i = 0; i < title.size(); ++i)
        h = (h << 1) ^ (unsigned char)title[i];
    return ((h >> 16) ^ (h & 0xFFFF)) & 0xFFFF;
}

ColumnSettings encodeColumnSettings(ColumnEntries const& columns,
                                    vector<SettingsSortKey> const& keys) {
    vector<ColumnRecord> records;
    for (unsigned int i = 0; i < columns.size(); ++i)
        records.push_back(recordOf(columns[i], i));
    for (unsigned int k = 0; k < keys.size() && k < SORT_POSITIONS; ++k) {
        for (unsigned int i = FIRST_OWNER_ENTRY; i < columns.size(); ++i) {
            if (columns[i].get() == keys[k].entry) {
                records[i].sortPosition = k;
                records[i].ascending = !keys[k].descending;
                records[i].marked = true;
                break;
            }
        }
    }
    ColumnSettings out;
    for (unsigned int i = 0; i < columns.size(); ++i) {
        if (!records[i].marked)
            continue;
        appendRecord(out.records, records[i]);
        out.titles += columns[i]->title;
        out.titles += '\0';
    }
    return out;
}

void decodeColumnSettings(string const& value, string const* titles, ColumnEntries const& columns,
                          vector<SettingsSortKey>& keys) {
    SettingsSortKey positions[SORT_POSITIONS] = {};
    bool anyPosition = false;
    unsigned char const* bytes = reinterpret_cast<unsigned char const*>(value.data());
    ColumnMatcher matcher(columns, titles, value.size() / RECORD_SIZE);
    for (unsigned int at = 0; at + RECORD_SIZE <= value.size(); at += RECORD_SIZE) {
        ColumnRecord r = readRecord(bytes + at);
        int found = matcher.match(at / RECORD_SIZE, r.hash);
        if (found < 0 || !columns[(unsigned int)found]->column)
            continue;
        unsigned int match = (unsigned int)found;
        ColumnEntry* entry = columns[match];
        // Only owner columns are sort keys, as saving writes them.
        if (r.sortPosition < SORT_POSITIONS && match >= FIRST_OWNER_ENTRY) {
            positions[r.sortPosition].entry = entry;
            positions[r.sortPosition].descending = !r.ascending;
            anyPosition = true;
        }
        if (r.visibility != VISIBILITY_UNCHANGED)
            entry->visible = r.visibility != 0;
        if (r.width != TABLE_WIDTH_UNCHANGED) {
            entry->width = (int)r.width;
            entry->widthPx = dpiScale((int)r.width);
        }
    }
    keys.clear();
    for (unsigned int p = SORT_POSITIONS; p-- > 0;)
        if (positions[p].entry)
            keys.insert(keys.begin(), positions[p]);
    if (anyPosition)
        return;
    for (unsigned int i = FIRST_OWNER_ENTRY; i + 1 < columns.size(); ++i) {
        if (columns[i]->column) {
            SettingsSortKey key = {columns[i], false};
            keys.push_back(key);
            return;
        }
    }
}

void saveTableSettings(ITableSettingsHost* host, IMessage* message, unsigned int flags) {
    vector<SettingsSortKey> keys;
    host->getSettingsSortKeys(keys);
    ColumnSettings columns = encodeColumnSettings(host->settingsColumns(), keys);
    message->set("cols", columns.records);
    message->set("coltitles", columns.titles);
    message->set("mode", modeWord(host->getModeBits()));

    vector<unsigned int> ids = ownFilterRowIds(message);
    unsigned int rows = host->filterRowCount();
    if (ids.size() > rows)
        ids.resize(rows);
    while (ids.size() < rows)
        ids.push_back(NO_RECORD_ID);
    for (unsigned int i = 0; i < rows; ++i) {
        IMessage* record = getSettings(ids[i], &ids[i], flags + 1);
        if (!record)
            continue;
        // A row without a column writes nothing: what an earlier row left
        // under the same id must not come back as this row.
        record->erase("col");
        record->erase("op");
        record->erase("val");
        host->saveFilterRow(i, record);
    }
    message->set("filters", packArray32(ids));
}

void loadTableSettings(ITableSettingsHost* host, IMessage* message) {
    vector<unsigned int> own = keepOwnFilterRows(message);
    string const* mode = message->get("mode");
    if (mode && mode->size() >= 4) {
        unsigned char const* p = reinterpret_cast<unsigned char const*>(mode->data());
        host->setModeBits((unsigned int)p[0] | (unsigned int)p[1] << 8 | (unsigned int)p[2] << 16 |
                          (unsigned int)p[3] << 24);
    }
    string const* cols = message->get("cols");
    if (!cols)
        return;
    vector<SettingsSortKey> keys;
    decodeColumnSettings(*cols, message->get("coltitles"), host->settingsColumns(), keys);
    host->setSettingsSortKeys(keys);

    // No more rows than there are columns to filter on.
    vector<IMessage*> records;
    unsigned int most = host->settingsColumns().size();
    for (unsigned int i = 0; i < own.size() && i < most; ++i)
        records.push_back(getSettings(own[i], nullptr, ROW_RECORD_LOOKUP_FLAGS));
    // One append per row at most: a host whose append adds nothing must not
    // hold the load for ever.
    for (unsigned int i = 0; i < records.size() && host->filterRowCount() < records.size(); ++i)
        host->appendFilterRow();
    unsigned int rows = host->filterRowCount();
    for (unsigned int i = 0; i < records.size() && i < rows; ++i)
        host->loadFilterRow(i, records[i]);
    if (!records.empty())
        host->showLoadedFilters();
}
