// Sort keys, the row comparison and the sort codes of the table. The keys
// hold the sources they were made over, so the comparison needs no table.
#include "widgets/table_sort.h"

#include "data/object_map.h"

namespace {

// The object the key's column reads for a main-source row, or null.
IObject* columnValue(TableSortKey const& key, IObject* row) {
    if (!key.columnSource)
        return row;
    // A column read from another source needs the main source to give the row's id. Without it
    // there is no value.
    if (!key.mainSource)
        return nullptr;
    return key.columnSource->find(key.mainSource->getID(row));
}

int ownerIndexOf(ColumnEntries const& columns, ColumnEntry const* entry) {
    // The last entry is excluded, and the index counts from FIRST_OWNER_ENTRY.
    for (unsigned int i = FIRST_OWNER_ENTRY; i + 1 < columns.size(); ++i)
        if (columns[i].get() == entry)
            return (int)(i - FIRST_OWNER_ENTRY);
    return -1;
}

} // namespace

TableSortKey makeSortKey(ColumnEntry* entry, RowSources const& sources) {
    TableSortKey key;
    key.entry = entry;
    key.descending = false;
    if (!sources.empty())
        key.mainSource = sources[0].get();
    // A sourceIndex of 0, or one outside the sources, leaves columnSource null, so the column
    // reads the row itself.
    unsigned int index = entry ? entry->sourceIndex : 0;
    if (index != 0 && index < sources.size())
        key.columnSource = sources[index].get();
    return key;
}

// The new key becomes the primary one, and any earlier key of the same entry is dropped. For
// example, pushing C onto [B, C] gives [C, B].
void pushSortKey(TableSortKeys& keys, TableSortKey const& key) {
    TableSortKeys chain;
    chain.reserve(keys.size() + 1);
    chain.push_back(key);
    for (TableSortKey const& k : keys)
        if (k.entry.get() != key.entry.get())
            chain.push_back(k);
    keys.swap(chain);
}

bool lessRows(TableSortKeys const& keys, IObject* a, IObject* b) {
    for (TableSortKey const& key : keys) {
        IObject* x = a;
        IObject* y = b;
        if (key.columnSource) {
            // b is checked first: a missing value in b answers false, so two missing values
            // compare equal. Rows that have a value sort before rows that have none.
            y = columnValue(key, b);
            if (!y)
                return false;
            x = columnValue(key, a);
            if (!x)
                return true;
        }
        ColumnEntry* column = key.entry.get();
        if (key.descending) {
            IObject* t = x;
            x = y;
            y = t;
        }
        if (column->less(x, y))
            return true;
        if (column->less(y, x))
            return false;
    }
    // Rows equal on every key are ordered by their main-source ids, so no two distinct rows tie.
    // With no keys the answer is false.
    if (keys.empty() || !keys.back().mainSource)
        return false;
    IMapModel* main = keys.back().mainSource.get();
    return main->getID(a) < main->getID(b);
}

void sortCodesOf(TableSortKeys const& keys, ColumnEntries const& columns,
                 vector<unsigned int>& codes) {
    codes.clear();
    for (TableSortKey const& key : keys) {
        int n = ownerIndexOf(columns, key.entry.get());
        if (n >= 0)
            codes.push_back(key.descending ? 255u - (unsigned int)n : (unsigned int)n);
    }
}

void sortKeysFromCodes(vector<unsigned int> const& codes, ColumnEntries const& columns,
                       RowSources const& sources, TableSortKeys& keys) {
    // With too few columns, the keys are left untouched, not cleared.
    if (columns.size() < FIRST_OWNER_ENTRY + 2)
        return;
    keys.clear();
    unsigned int owners = columns.size() - FIRST_OWNER_ENTRY - 1;
    for (unsigned int code : codes) {
        bool descending = code > 127;
        // Codes past 255 name no column.
        if (code > 255)
            continue;
        // Codes 128 to 255 decode to descending indexes. Indexes past the owners, entries without
        // a column object, and repeated entries are skipped.
        unsigned int n = descending ? 255 - code : code;
        if (n >= owners)
            continue;
        ColumnEntry* entry = columns[n + FIRST_OWNER_ENTRY];
        if (!entry->column)
            continue;
        bool seen = false;
        for (TableSortKey const& k : keys)
            seen = seen || k.entry.get() == entry;
        if (seen)
            continue;
        TableSortKey key = makeSortKey(entry, sources);
        key.descending = descending;
        keys.push_back(key);
    }
    // When no code yields a key, the first owner column sorts ascending.
    if (keys.empty() && columns[FIRST_OWNER_ENTRY]->column)
        keys.push_back(makeSortKey(columns[FIRST_OWNER_ENTRY], sources));
}

unsigned int categoryOf(TableSortKeys const& keys, IObject* row) {
    // The category comes from the primary key's value. It is NO_ROW_CATEGORY without a key, a
    // column object or a value.
    if (keys.empty() || !keys[0].entry->column)
        return NO_ROW_CATEGORY;
    IObject* value = columnValue(keys[0], row);
    return value ? keys[0].entry->column->getCategory(value) : NO_ROW_CATEGORY;
}
