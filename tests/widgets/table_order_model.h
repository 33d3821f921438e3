// A small device table for the row-order tests and the placement fuzz
// target: rows with a number, a parent key and a hidden flag, kept in a
// source order with change events applied by hand, a number column, and a
// checker that compares a live TableOrder with a fresh reload and sort.
#pragma once

#include "data/object.h"
#include "data/object_map.h"
#include "data/change_events.h"
#include "widgets/table_placement.h"
#include "widgets/table_selection.h"

#include <map>
#include <string>
#include <vector>

namespace ordertest {

unsigned int const NO_KEY = 0xFFFFFFFFu;

class Row : public IObject {
public:
    IPacker* getPacker() override { return nullptr; }
    unsigned int key = 0;
    int value = 0;
    unsigned int parent = NO_KEY;
    bool hidden = false;
};

class Rows : public IMapModel {
public:
    ~Rows() override {
        for (auto& r : rows)
            r.second->release();
    }
    IObject* find(unsigned int key) override {
        auto it = rows.find(key);
        return it == rows.end() ? nullptr : it->second;
    }
    unsigned int getID(IObject* o) override { return static_cast<Row*>(o)->key; }
    unsigned int nextID(IObject* o) override {
        unsigned int key = getID(o);
        for (size_t i = 0; i + 1 < order.size(); ++i)
            if (order[i] == key)
                return order[i + 1];
        return NO_KEY;
    }
    unsigned int getParentID(IObject* o) override { return static_cast<Row*>(o)->parent; }
    unsigned int getIndex(IObject* o) override { return getID(o); }
    unsigned int getTotal() override { return (unsigned int)rows.size(); }
    MapIterator* createIterator() override { return new Iterator(this); }
    string getStatus(bool*) override { return string(); }
    void reload() override {}
    void getRowLook(IObject*, RowLook&) override {}
    string getFieldText(IObject*) override { return string(); }
    void getFieldItems(IObject*, vector<string>&) override {}
    void addListener(EventListener*) override {}
    void removeListener(EventListener*) override {}
    void setFilters(vector<IBase*> const&) override {}

    Row* add(unsigned int key, int value, unsigned int parent = NO_KEY) {
        Row* row = new Row;
        row->addRef();
        row->key = key;
        row->value = value;
        row->parent = parent;
        rows[key] = row;
        order.push_back(key);
        return row;
    }
    void remove(unsigned int key) {
        rows[key]->release();
        rows.erase(key);
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i] == key)
                order.erase(order.begin() + (long)i);
    }
    // A new object of the key takes the old one's place, as a map does when
    // the device changes an object's kind; the old one comes back still
    // counted, for the caller to release once the table was told.
    Row* replace(unsigned int key, int value) {
        Row* old = rows[key];
        Row* fresh = new Row;
        fresh->addRef();
        fresh->key = key;
        fresh->value = value;
        fresh->parent = old->parent;
        rows[key] = fresh;
        return old;
    }
    Row* row(unsigned int key) { return static_cast<Row*>(find(key)); }

    std::map<unsigned int, Row*> rows;
    std::vector<unsigned int> order;

private:
    class Iterator : public MapIterator {
    public:
        explicit Iterator(Rows* rows) : m_rows(rows), m_at(0) {}
        IObject* next() override {
            return m_at < m_rows->order.size() ? m_rows->find(m_rows->order[m_at++]) : nullptr;
        }
        void reset() override { m_at = 0; }

    private:
        Rows* m_rows;
        size_t m_at;
    };
};

// Orders by the number; groups by tens. A keyed column also gives the
// number as its order key, so flat sorted tables compare through the keys
// the row index keeps.
class NumberColumn : public IColumn {
public:
    explicit NumberColumn(bool keyed = false) : m_keyed(keyed) {}
    int paint(IDC*, IObject*, Rect const&, Color, string const&, bool) override { return 0; }
    IWindow* getTooltip(IBase*, IDC*, IObject*, Point const&, Rect const&) override {
        return nullptr;
    }
    bool isTailField() override { return true; }
    bool hasValue(IObject*) override { return true; }
    string toString(IObject*) override { return string(); }
    bool less(IObject* a, IObject* b) override {
        return static_cast<Row*>(a)->value < static_cast<Row*>(b)->value;
    }
    bool orderKey(IObject* o, unsigned long long* key) override {
        *key = (unsigned int)static_cast<Row*>(o)->value ^ 0x80000000u;
        return m_keyed;
    }
    Notifier* getNotifier(IObject*) override { return nullptr; }
    unsigned int getCategory(IObject* o) override {
        return (unsigned int)(static_cast<Row*>(o)->value / 10);
    }
    string getCategoryName(IObject*) override { return string(); }
    IFont* getFont(IObject*) override { return nullptr; }

private:
    bool m_keyed;
};

// The table's side: hidden rows are rejected; a row is as high as its
// number's last digit plus one.
class Host : public TableOrderHost {
public:
    bool acceptRow(IObject* o) override { return !static_cast<Row*>(o)->hidden; }
    unsigned int measureRow(IObject* o, unsigned int) override {
        return 10u + (unsigned int)(static_cast<Row*>(o)->value % 10 + 10) % 10;
    }
    void rowsChanged(bool) override { ++changes; }
    void selectionChanged() override { ++selectionTold; }
    int changes = 0;
    int selectionTold = 0;
};

// A table's row order with its own index, selection and sources.
struct Table {
    explicit Table(Rows* rows, bool strict = false, bool tree = false, bool categories = false)
        : selection(index), order(index, sources, selection, host) {
        sources.push_back(Reference<IMapModel>(rows));
        order.strictOrder = strict;
        order.hierarchy.enabled = tree;
        order.showCategories = categories;
        order.rowHeight = 16;
    }
    void sortBy(ColumnEntry* entry, bool descending) {
        TableSortKey key = makeSortKey(entry, sources);
        key.descending = descending;
        order.sortKeys.push_back(key);
    }
    std::vector<unsigned int> keys() {
        std::vector<unsigned int> out;
        for (unsigned int i = 0; i < index.size(); ++i)
            out.push_back(index.keyAt(i));
        return out;
    }
    // What painting sees: the index after a pending sort.
    std::vector<unsigned int> shown() {
        order.applySort();
        return keys();
    }

    RowSources sources;
    TableRowIndex index;
    TableSelection selection;
    Host host;
    TableOrder order;
};

// Whether the rows' parent links run into a loop.
inline bool hasLoop(Rows& rows) {
    for (auto const& r : rows.rows) {
        unsigned int key = r.first;
        for (size_t steps = 0; steps <= rows.rows.size(); ++steps) {
            Row* row = rows.row(key);
            if (!row || row->parent == row->key)
                break;
            key = row->parent;
            if (steps == rows.rows.size())
                return true;
        }
    }
    return false;
}

// Empty when the live order shows what a fresh reload and sort shows, else
// the first difference.
inline std::string compareWithReload(Table& live, Rows* rows, ColumnEntry* column,
                                     bool descending) {
    Table fresh(rows, live.order.strictOrder, live.order.hierarchy.enabled,
                live.order.showCategories);
    if (column)
        fresh.sortBy(column, descending);
    fresh.order.reload();
    std::vector<unsigned int> got = live.shown(), want = fresh.keys();
    if (got != want) {
        std::string text = "rows differ:";
        for (unsigned int k : got)
            text += " " + std::to_string(k);
        text += " / want";
        for (unsigned int k : want) {
            Row* row = rows->row(k);
            text += " " + std::to_string(k) + "(" + std::to_string(row->value) + "^" +
                    std::to_string((int)row->parent) + ")";
        }
        return text;
    }
    for (unsigned int i = 0; i < got.size(); ++i) {
        RowEntry const& a = live.index.at(i);
        RowEntry const& b = fresh.index.at(i);
        if (a.height != b.height)
            return "height differs at " + std::to_string(i);
        if (a.headingHeight != b.headingHeight)
            return "heading differs at " + std::to_string(i);
        if (a.object != b.object)
            return "object differs at " + std::to_string(i);
        live.order.hierarchy.refreshPaths();
        RowGroup* ga = static_cast<RowGroup*>(a.group());
        RowGroup* gb = static_cast<RowGroup*>(b.group());
        if (live.order.hierarchy.depthOf(ga) != fresh.order.hierarchy.depthOf(gb))
            return "depth differs at " + std::to_string(i);
    }
    if (live.index.totalHeight() != fresh.index.totalHeight())
        return "total height differs";
    return std::string();
}

} // namespace ordertest
