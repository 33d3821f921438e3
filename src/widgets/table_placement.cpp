// Filling, sorting and single-row placement of the table's visible rows.
// Placement finds a key's row through the row index's key hash and a sorted
// place by binary search, so one event costs O(log^2 n) and never a re-sort.
#include "widgets/table_placement.h"

#include "data/object_map.h"
#include "widgets/table_selection.h"

namespace {

RowGroup* groupOf(RowEntry const& entry) {
    return static_cast<RowGroup*>(entry.group());
}

} // namespace

TableOrder::TableOrder(TableRowIndex& rows, RowSources const& sources, TableSelection& selection,
                       TableOrderHost& host)
    : strictOrder(false), needSort(false), showCategories(false), rowHeight(16), insertIndex(-1),
      m_rows(rows), m_sources(sources), m_selection(selection), m_host(host) {}

template <class Visit> void TableOrder::forEachSourceRow(IMapModel* source, Visit const& visit) {
    if (!source)
        return;
    Reference<MapIterator> it(source->createIterator());
    while (IObject* object = it ? it->next() : nullptr) {
        if (!m_host.acceptRow(object))
            continue;
        unsigned int key = source->getID(object);
        RowEntry entry = {
            object, {hierarchy.getNode(object)}, m_host.measureRow(object, key), 0, 0};
        visit(entry, key);
    }
}

void TableOrder::reload() {
    vector<RowGroup*> groups;
    m_rows.forEach([&groups](RowEntry const& entry, unsigned int) {
        if (RowGroup* group = groupOf(entry))
            groups.push_back(group);
    });
    m_rows.clear();
    hierarchy.clearNodes(groups);
    IMapModel* source = mainSource();
    hierarchy.setSource(source);
    if (sorted())
        needSort = true;
    if (needSort && !sortKeys.empty()) {
        // Sorted: the source's rows go straight to the sort, which gives them
        // their order keys and headings.
        vector<SortItem> items;
        forEachSourceRow(source, [&items](RowEntry const& entry, unsigned int key) {
            SortItem item = {entry, key};
            items.push_back(item);
        });
        hierarchy.treeDirty = true;
        needSort = false;
        sortAndAssign(items);
        return;
    }
    m_keyedColumn = orderKeyColumn();
    m_rows.startFill();
    forEachSourceRow(
        source, [this](RowEntry const& entry, unsigned int key) { m_rows.fillRow(entry, key); });
    m_rows.endFill();
    hierarchy.treeDirty = true;
    // The rows came with no headings.
    if (showsHeadings())
        recomputeHeadings();
}

bool TableOrder::appendFrom(unsigned int first) {
    IMapModel* source = mainSource();
    // A reload would place the rows in groups or with headings; a pending
    // sort would move the rows so far.
    if (!source || needSort || hierarchical() || showsHeadings())
        return false;
    bool bySort = sorted();
    // Unsorted, the rows so far come before the batch's in the source's
    // order, as after a reload.
    if (!bySort && !m_rows.empty() && m_rows.keyAt(m_rows.size() - 1) >= first)
        return false;
    IObject* object = source->find(first);
    if (!object)
        return false;
    // The model's own walk from the id where it has one: a step of it costs
    // less than a lookup of the next id and its object.
    Reference<MapIterator> walk(source->createIteratorFrom(first));
    if (walk && walk->next() != object)
        return false;
    // The rows go into the index a short run at a time from a buffer on the
    // stack: a batch allocates nothing of its own (temporary vectors the
    // size of a batch, made and freed for every batch of a large load, cost
    // more than placing the rows).
    RowEntry entries[APPEND_RUN];
    unsigned int keys[APPEND_RUN];
    unsigned int buffered = 0;
    unsigned int before = m_rows.size();
    KeyedOrder keyed = keyedOrder();
    // Sorted, each row must sort after the one before it: the stable sort
    // of a reload keeps the source's order among equal rows, and the batch's
    // objects come last in it.
    bool havePrevious = bySort && before > 0;
    RowEntry previous = havePrevious ? m_rows.at(before - 1) : RowEntry();
    unsigned int previousKey = havePrevious ? m_rows.keyAt(before - 1) : 0;
    // Bounded by the source's size, so that a looping order ends.
    for (unsigned int steps = source->getTotal() + 1; object && steps > 0; --steps) {
        unsigned int key = source->getID(object);
        if (m_host.acceptRow(object)) {
            RowEntry entry = {object, {nullptr}, m_host.measureRow(object, key), 0, 0};
            stampOrderKey(entry);
            if (havePrevious && lessEntries(entry, key, previous, previousKey, keyed)) {
                // Out of order: the rows taken so far go out again.
                m_rows.truncate(before);
                return false;
            }
            if (bySort) {
                havePrevious = true;
                previous = entry;
                previousKey = key;
            }
            entries[buffered] = entry;
            keys[buffered] = key;
            if (++buffered == APPEND_RUN) {
                m_rows.append(entries, keys, buffered);
                buffered = 0;
            }
        }
        object = walk ? walk->next() : source->find(source->nextID(object));
    }
    m_rows.append(entries, keys, buffered);
    return true;
}

void TableOrder::applySort() {
    if (!needSort || sortKeys.empty())
        return;
    needSort = false;
    vector<SortItem> items;
    items.reserve(m_rows.size());
    m_rows.forEach([&items](RowEntry const& entry, unsigned int key) {
        SortItem item = {entry, key};
        items.push_back(item);
    });
    sortAndAssign(items);
}

void TableOrder::collectRows(vector<RowEntry>& entries, vector<unsigned int>& keys) const {
    RowEntry blank = {nullptr, {nullptr}, 0, 0, 0};
    entries.resize(m_rows.size(), blank);
    keys.resize(m_rows.size(), 0);
    unsigned int i = 0;
    m_rows.forEach([&entries, &keys, &i](RowEntry const& entry, unsigned int key) {
        entries[i] = entry;
        keys[i] = key;
        ++i;
    });
}

void TableOrder::sortAndAssign(vector<SortItem>& items) {
    unsigned int count = items.size();
    m_keyedColumn = orderKeyColumn();
    for (SortItem& item : items)
        stampOrderKey(item.entry);
    if (count > 1) {
        TableSortKeys const& sortBy = sortKeys;
        if (hierarchical()) {
            hierarchy.refreshPaths();
            TableHierarchy& tree = hierarchy;
            mergeSortRange(&items[0], count,
                           [&sortBy, &tree](SortItem const& a, SortItem const& b) {
                               return tree.lessInHierarchy(sortBy, a.entry.object, groupOf(a.entry),
                                                           b.entry.object, groupOf(b.entry));
                           });
        } else {
            KeyedOrder keyed = keyedOrder();
            mergeSortRange(&items[0], count, [this, keyed](SortItem const& a, SortItem const& b) {
                return lessEntries(a.entry, a.key, b.entry, b.key, keyed);
            });
        }
    }
    vector<RowEntry> entries;
    vector<unsigned int> keys;
    entries.reserve(count);
    keys.reserve(count);
    for (SortItem const& item : items) {
        entries.push_back(item.entry);
        keys.push_back(item.key);
    }
    headingsOf(entries);
    m_rows.assign(entries, keys);
}

// --- category headings --------------------------------------------------------

unsigned char TableOrder::headingHeight(unsigned int row, bool newCategory) const {
    if (!showsHeadings() || !newCategory)
        return 0;
    return (unsigned char)(rowHeight + (row == 0 ? 2 : 5));
}

unsigned int TableOrder::headingAfter(unsigned int row, unsigned int previous) {
    unsigned int category = categoryOf(sortKeys, m_rows.at(row).object);
    unsigned char heading = headingHeight(row, category != previous);
    if (m_rows.at(row).headingHeight != heading)
        m_rows.setHeading(row, heading);
    return category;
}

unsigned int TableOrder::headingOf(unsigned int row) {
    unsigned int before = row == 0 ? m_rows.size() - 1 : row - 1;
    return headingAfter(row, categoryOf(sortKeys, m_rows.at(before).object));
}

void TableOrder::headingsOf(vector<RowEntry>& entries) {
    unsigned int count = entries.size();
    if (!showsHeadings()) {
        for (RowEntry& entry : entries)
            entry.headingHeight = 0;
        return;
    }
    if (count == 0)
        return;
    // Row 0's heading follows the last row.
    unsigned int previous = categoryOf(sortKeys, entries[count - 1].object);
    for (unsigned int i = 0; i < count; ++i) {
        unsigned int category = categoryOf(sortKeys, entries[i].object);
        entries[i].headingHeight = headingHeight(i, category != previous);
        previous = category;
    }
}

void TableOrder::recomputeHeadings() {
    if (m_rows.empty())
        return;
    vector<RowEntry> entries;
    vector<unsigned int> keys;
    collectRows(entries, keys);
    vector<unsigned char> before;
    before.resize(entries.size(), 0);
    for (unsigned int i = 0; i < entries.size(); ++i)
        before[i] = entries[i].headingHeight;
    headingsOf(entries);
    vector<unsigned int> changed;
    for (unsigned int i = 0; i < entries.size(); ++i)
        if (entries[i].headingHeight != before[i])
            changed.push_back(i);
    // A few changes in place; many (categories switched on) by refilling,
    // which is linear.
    if (changed.size() > entries.size() / 16) {
        m_rows.assign(entries, keys);
        return;
    }
    for (unsigned int i : changed)
        m_rows.setHeading(i, entries[i].headingHeight);
}

void TableOrder::headingsAround(unsigned int row) {
    unsigned int count = m_rows.size();
    if (count == 0 || !showsHeadings())
        return;
    // Row 0's heading follows the last row, so it may change with any edit.
    headingOf(0);
    if (row < count) {
        unsigned int category = headingOf(row);
        if (row + 1 < count)
            headingAfter(row + 1, category);
    }
}

// --- placement -------------------------------------------------------------------

ColumnEntry* TableOrder::orderKeyColumn() const {
    if (!sorted() || hierarchical() || sortKeys[0].columnSource || !sortKeys[0].entry->column)
        return nullptr;
    return sortKeys[0].entry.get();
}

void TableOrder::stampOrderKey(RowEntry& row) const {
    if (row.flag & ROW_HAS_ORDER_KEY) {
        row.flag &= (unsigned char)~ROW_HAS_ORDER_KEY;
        row.node = nullptr;
    }
    // A row that still hangs in a group (the table has just left its
    // hierarchy) keeps the group, whose word the key would take; it
    // compares through its object meanwhile.
    unsigned long long key = 0;
    if (!m_keyedColumn || !row.object || row.node ||
        !m_keyedColumn->column->orderKey(row.object, &key))
        return;
    row.orderKey = key;
    row.flag |= ROW_HAS_ORDER_KEY;
}

TableOrder::KeyedOrder TableOrder::keyedOrder() const {
    KeyedOrder keyed = {false, false};
    keyed.byOrderKey = m_keyedColumn && m_keyedColumn.get() == orderKeyColumn();
    if (keyed.byOrderKey) {
        // Equal under the only key: the main source's ids decide, which
        // are the rows' keys.
        TableSortKey const& primary = sortKeys[0];
        keyed.tieById =
            sortKeys.size() == 1 && primary.mainSource && primary.mainSource.get() == mainSource();
    }
    return keyed;
}

bool TableOrder::lessEntries(RowEntry const& a, unsigned int aKey, RowEntry const& b,
                             unsigned int bKey, KeyedOrder keyed) const {
    if ((a.flag & b.flag & ROW_HAS_ORDER_KEY) && keyed.byOrderKey) {
        if (a.orderKey != b.orderKey)
            return sortKeys[0].descending ? a.orderKey > b.orderKey : a.orderKey < b.orderKey;
        if (keyed.tieById)
            return aKey < bKey;
    }
    return lessRows(sortKeys, a.object, b.object);
}

unsigned int TableOrder::insertPosition(RowEntry const& row, unsigned int key) {
    IMapModel* source = mainSource();
    IObject* object = row.object;
    unsigned int count = m_rows.size();
    if (!sorted()) {
        // Before the next object of the source's order that is shown; the
        // walk is bounded by the source's size, so a looping order ends.
        unsigned int steps = source ? source->getTotal() + 1 : 0;
        IObject* x = object;
        while (steps-- > 0) {
            x = source->find(source->nextID(x));
            if (!x || x == object)
                break;
            int at = m_rows.rowOfKey(source->getID(x));
            if (at >= 0 && m_host.acceptRow(x))
                return (unsigned int)at;
        }
        return count;
    }
    if (needSort)
        return 0;
    // The first row that is not less than the new one, by one descent of
    // the row tree.
    if (!hierarchical()) {
        KeyedOrder keyed = keyedOrder();
        return m_rows.partitionPoint(
            [this, &row, key, keyed](RowEntry const& other, unsigned int otherKey) {
                return lessEntries(other, otherKey, row, key, keyed);
            });
    }
    hierarchy.refreshPaths();
    TableSortKeys const& keys = sortKeys;
    TableHierarchy& tree = hierarchy;
    RowGroup* group = groupOf(row);
    return m_rows.partitionPoint(
        [&keys, &tree, object, group](RowEntry const& other, unsigned int) {
            return tree.lessInHierarchy(keys, other.object, groupOf(other), object, group);
        });
}

void TableOrder::insertRow(IObject* object, unsigned int key, RowGroup* group) {
    RowEntry entry = {object, {group}, m_host.measureRow(object, key), 0, 0};
    stampOrderKey(entry);
    unsigned int position = insertPosition(entry, key);
    m_rows.insert(position, entry, key);
    headingsAround(position);
}

void TableOrder::takeOut(unsigned int row) {
    m_rows.remove(row);
    headingsAround(row);
}

void TableOrder::orderMayBreak() {
    if (sorted())
        needSort = true;
}

bool TableOrder::followParent(IObject* object, unsigned int key) {
    bool linked = hierarchy.linkWaitingNode(object, key);
    linked = hierarchy.relinkNode(object, key) || linked;
    // A changed parent may have broken a loop that kept groups at the top.
    return hierarchy.retryRefused() || linked;
}

void TableOrder::clampPositions() {
    m_selection.clampPositions();
    if (insertIndex > (int)m_rows.size())
        insertIndex = (int)m_rows.size();
}

void TableOrder::placeKey(unsigned int key) {
    IMapModel* source = mainSource();
    IObject* object = source ? source->find(key) : nullptr;
    if (!object)
        return;
    int row = m_rows.rowOfKey(key);
    if (row < 0) {
        // A hidden row's children still follow where it hangs.
        // The object stands for its subtree when siblings compare, shown
        // or not: the subtree may move.
        if (followParent(object, key) || hierarchy.hasGroup(key))
            orderMayBreak();
        if (!m_host.acceptRow(object))
            return;
        TableSelection::HeldRows held = m_selection.holdRows();
        insertRow(object, key, hierarchy.getNode(object));
        m_selection.followRows(held);
        m_host.rowsChanged(true);
        return;
    }
    if (!m_host.acceptRow(object)) {
        // Filtered out, not gone: its children's groups stay linked.
        if (followParent(object, key))
            orderMayBreak();
        dropRow(key);
        return;
    }
    unsigned int i = (unsigned int)row;
    if (followParent(object, key))
        orderMayBreak();
    m_rows.setObject(i, object);
    RowGroup* group = groupOf(m_rows.at(i));
    if (hierarchical() && !hierarchy.fits(group, object)) {
        RowGroup* fresh = hierarchy.getNode(object);
        m_rows.setNode(i, fresh);
        hierarchy.releaseNode(group);
        group = fresh;
    }
    // A parent row stands for its subtree: a change may move the subtree,
    // which is a sort's work.
    if (hierarchy.hasGroup(key))
        orderMayBreak();
    if (needSort) {
        // A sort follows: the row stays until then.
        m_rows.setHeight(i, m_host.measureRow(object, key));
        headingsAround(i);
    } else {
        // Out and in again where the order wants it now (the same index
        // when its place did not change).
        TableSelection::HeldRows held = m_selection.holdRows();
        takeOut(i);
        insertRow(object, key, group);
        m_selection.followRows(held);
    }
    m_host.rowsChanged(false);
}

void TableOrder::removeKey(unsigned int key) {
    // The source tells a removal while it still holds an object under the
    // key when a new object took the old one's place (the device changed
    // its kind): the row stays, with its selection, showing the new object.
    IMapModel* source = mainSource();
    if (source && source->find(key)) {
        placeKey(key);
        return;
    }
    bool linked = hierarchy.unlinkNode(key);
    // A vanished object may have closed a loop that kept groups at the top.
    linked = hierarchy.retryRefused() || linked;
    if (linked || hierarchy.hasGroup(key))
        orderMayBreak();
    dropRow(key);
}

void TableOrder::dropRow(unsigned int key) {
    int row = m_rows.rowOfKey(key);
    if (row >= 0) {
        RowGroup* group = groupOf(m_rows.at((unsigned int)row));
        TableSelection::HeldRows held = m_selection.holdRows();
        takeOut((unsigned int)row);
        hierarchy.releaseNode(group);
        m_selection.followRows(held);
        clampPositions();
        m_host.rowsChanged(true);
    }
    if (m_selection.forgetKey(key))
        m_host.selectionChanged();
}

void TableOrder::moveKey(unsigned int key) {
    IMapModel* source = mainSource();
    IObject* object = source ? source->find(key) : nullptr;
    if (!object || !m_host.acceptRow(object))
        return;
    int row = m_rows.rowOfKey(key);
    if (row < 0) {
        placeKey(key);
        return;
    }
    RowGroup* group = groupOf(m_rows.at((unsigned int)row));
    TableSelection::HeldRows held = m_selection.holdRows();
    takeOut((unsigned int)row);
    if (!group)
        group = hierarchy.getNode(object);
    insertRow(object, key, group);
    m_selection.followRows(held);
    m_host.rowsChanged(false);
}

void TableOrder::joinedChanged(unsigned int kind, unsigned int key) {
    // A joined row's change may move its row (sorted tables) and may change
    // what a filter on a joined column says of it (every mode).
    if (kind <= 3)
        placeKey(key);
    else if (kind <= 5 && sorted())
        needSort = true;
}
