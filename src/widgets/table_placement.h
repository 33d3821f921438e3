// The table's row order over its visible-row index: filling the index on a
// reload, sorting it, the category headings, and placing single rows as the
// main source reports them added, changed, removed or moved, so that a live
// table never re-reads the whole source for one event. Rows of hierarchical
// tables hang in groups of rows that share a parent (table_hierarchy.h).
// Portable: the window supplies acceptance, measuring and repainting.
#pragma once

#include "widgets/table_hierarchy.h"
#include "widgets/table_rows.h"
#include "widgets/table_sort.h"

class TableSelection;

// What the row order asks of the table's window.
class TableOrderHost {
public:
    virtual ~TableOrderHost() {}
    virtual bool acceptRow(IObject* object) = 0;
    virtual unsigned int measureRow(IObject* object, unsigned int key) = 0;
    // Rows went in, out or moved: repaint; with countChanged the scroll bars
    // follow too.
    virtual void rowsChanged(bool countChanged) = 0;
    // A removed row took selected or marked keys with it.
    virtual void selectionChanged() = 0;
};

class TableOrder {
public:
    TableOrder(TableRowIndex& rows, RowSources const& sources, TableSelection& selection,
               TableOrderHost& host);

    // Rebuilds the index from the main source and sorts it when sorted.
    void reload();
    // A load batch that only appended objects after all others in the
    // source's order, from the key first on: a flat table that is unsorted,
    // or sorted with the batch's rows sorting after the rows so far, adds
    // them at its end in O(batch), where a reload would re-read every row.
    // False (nothing done) when the table must reload instead.
    bool appendFrom(unsigned int first);
    // Sorts the index when needSort is set and there are sort keys.
    void applySort();
    void recomputeHeadings();

    // The main source's change events, one key each.
    void placeKey(unsigned int key);
    // A removal of a key the source still holds (a new object took the
    // old one's place) places the key again instead.
    void removeKey(unsigned int key);
    void moveKey(unsigned int key);
    // A joined source's change event.
    void joinedChanged(unsigned int kind, unsigned int key);

    // Where the row goes: before the next shown object of the source's
    // order in strict order, else its sorted place among the rows.
    unsigned int insertPosition(RowEntry const& row, unsigned int key);

    TableSortKeys sortKeys;
    TableHierarchy hierarchy;
    bool strictOrder;
    bool needSort;
    bool showCategories;
    int rowHeight;
    // The insertion index of a running strict-order drag (-1: none).
    int insertIndex;

private:
    IMapModel* mainSource() const { return m_sources.empty() ? nullptr : m_sources[0].get(); }
    bool sorted() const { return !sortKeys.empty() && !strictOrder; }
    bool hierarchical() const { return hierarchy.enabled; }
    bool showsHeadings() const { return showCategories && !sortKeys.empty(); }
    // The heading above row when it starts a new category, else 0.
    unsigned char headingHeight(unsigned int row, bool newCategory) const;
    // Heading of row i after a row whose category is previous; returns row i's.
    unsigned int headingAfter(unsigned int row, unsigned int previous);
    unsigned int headingOf(unsigned int row);
    // The headings of rows about to fill the index, in their order.
    void headingsOf(vector<RowEntry>& entries);
    // Visits the main source's accepted rows in its order, measured and in
    // their groups, with their keys.
    template <class Visit> void forEachSourceRow(IMapModel* source, Visit const& visit);
    void collectRows(vector<RowEntry>& entries, vector<unsigned int>& keys) const;
    struct SortItem {
        RowEntry entry;
        unsigned int key;
    };
    // Rows appendFrom buffers before they go into the index together.
    static unsigned int const APPEND_RUN = 64;
    // Sorts the rows and fills the index with them.
    void sortAndAssign(vector<SortItem>& items);
    // Headings around a row that went in, out or changed at index row.
    void headingsAround(unsigned int row);
    void insertRow(IObject* object, unsigned int key, RowGroup* group);
    void takeOut(unsigned int row);
    void clampPositions();
    // A link changed: a sorted table sorts again before it paints.
    void orderMayBreak();
    // Takes the key's row out, with its selection and marks.
    void dropRow(unsigned int key);
    // The groups follow the object's parent key: a waiting group of its key
    // hangs under it, or its group moves. True when a link changed.
    bool followParent(IObject* object, unsigned int key);

    // The column whose order keys the rows keep: the primary sort column of
    // a flat sorted table when it reads the main source, else null.
    ColumnEntry* orderKeyColumn() const;
    // Gives the row its order key under the column the rows' keys are from.
    void stampOrderKey(RowEntry& row) const;
    // How far the rows' kept order keys decide their order: byOrderKey when
    // they are of the primary sort column, and tieById when equal keys fall
    // to the rows' keys.
    struct KeyedOrder {
        bool byOrderKey;
        bool tieById;
    };
    KeyedOrder keyedOrder() const;
    // lessRows of two rows (with their keys), through their kept order keys
    // where both have one and keyed allows.
    bool lessEntries(RowEntry const& a, unsigned int aKey, RowEntry const& b, unsigned int bKey,
                     KeyedOrder keyed) const;

    TableRowIndex& m_rows;
    // The column the rows' order keys came from (see orderKeyColumn).
    Reference<ColumnEntry> m_keyedColumn;
    RowSources const& m_sources;
    TableSelection& m_selection;
    TableOrderHost& m_host;
};
