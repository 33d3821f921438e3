// The table's sort keys and row order: the key list (primary first), the
// comparison of two rows through the keys (with the rows of joined sources
// looked up by key), the saved form of the keys as sort codes, and a merge
// sort that keeps to its range whatever the comparison answers.
#pragma once

#include "base/reference.h"
#include "base/vector.h"
#include "data/object_map.h"
#include "widgets/table_column.h"

class IObject;

// One sort key: the column, its direction, the main source the keys come
// from and the joined source the column reads (null for the main source).
struct TableSortKey {
    Reference<ColumnEntry> entry;
    bool descending;
    Reference<IMapModel> mainSource;
    Reference<IMapModel> columnSource;
};
typedef vector<TableSortKey> TableSortKeys;

// A new ascending key for the column over the table's sources; the column
// reads a joined source when its source index names one.
TableSortKey makeSortKey(ColumnEntry* entry, RowSources const& sources);

// Puts the key in front; a later key of the same column leaves the list.
void pushSortKey(TableSortKeys& keys, TableSortKey const& key);

// The row order under the keys: a total order (equal rows go by key).
bool lessRows(TableSortKeys const& keys, IObject* a, IObject* b);

// Sort codes: user column n ascending is n, descending 255 - n; keys on
// other columns are left out.
void sortCodesOf(TableSortKeys const& keys, ColumnEntries const& columns,
                 vector<unsigned int>& codes);
// Keys from sort codes; codes naming no owner column, or a column without a
// column object, are skipped. When none is valid the first owner column
// (when it has a column object) becomes the only key. Nothing changes while
// the table has no owner column.
void sortKeysFromCodes(vector<unsigned int> const& codes, ColumnEntries const& columns,
                       RowSources const& sources, TableSortKeys& keys);

// The category of a row under the primary key (NO_ROW_CATEGORY when the
// column's source lacks the row).
unsigned int categoryOf(TableSortKeys const& keys, IObject* row);

// A stable merge sort of [first, first + count) with less(a, b). It reads
// and writes only inside the range and its scratch copy, so an inconsistent
// comparison (a broken device hierarchy) gives some order, never a fault.
template <class T, class Less>
void mergeRuns(T* items, unsigned int left, unsigned int middle, unsigned int right, T* scratch,
               Less const& less) {
    // Copy the left run out, then merge it back with the right run.
    unsigned int leftCount = middle - left;
    for (unsigned int i = 0; i < leftCount; ++i)
        scratch[i] = items[left + i];
    unsigned int a = 0, b = middle, out = left;
    while (a < leftCount && b < right) {
        if (less(items[b], scratch[a]))
            items[out++] = items[b++];
        else
            items[out++] = scratch[a++];
    }
    while (a < leftCount)
        items[out++] = scratch[a++];
}

template <class T, class Less> void mergeSortRange(T* first, unsigned int count, Less const& less) {
    if (count < 2)
        return;
    // Short runs by insertion, then bottom-up merging of doubling runs.
    unsigned int const RUN = 16;
    for (unsigned int start = 0; start < count; start += RUN) {
        unsigned int end = start + RUN < count ? start + RUN : count;
        for (unsigned int i = start + 1; i < end; ++i) {
            if (!less(first[i], first[i - 1]))
                continue;
            T item = first[i];
            unsigned int j = i;
            do {
                first[j] = first[j - 1];
                --j;
            } while (j > start && less(item, first[j - 1]));
            first[j] = item;
        }
    }
    vector<T> scratch;
    scratch.resize(count);
    for (unsigned int width = RUN; width < count; width *= 2) {
        for (unsigned int left = 0; left + width < count; left += 2 * width) {
            unsigned int middle = left + width;
            unsigned int right = middle + width < count ? middle + width : count;
            if (less(first[middle], first[middle - 1]))
                mergeRuns(first, left, middle, right, &scratch[0], less);
        }
    }
}
