// Row groups of hierarchical tables: the rows that answer one parent key to
// the source hang in one group, and a group hangs under the group of the
// row with that key. Groups are counted (one per row and per child group)
// and filed by parent key. Device data can name parents in any order, in
// loops or in endless chains: groups are made and linked without recursion,
// a link that would close a loop is refused, and a chain is cut after
// MAX_ROW_DEPTH groups, so neither the stack nor the paths grow with the data.
#pragma once

#include "base/tree.h"
#include "base/vector.h"
#include "widgets/table_sort.h"

class IObject;

unsigned int const MAX_ROW_DEPTH = 64;

struct RowGroup {
    unsigned int count;
    // The parent key its rows answer.
    unsigned int key;
    // The group of the row whose key is key; null at the top.
    RowGroup* parent;
    // Keys of the groups from the top down to this one (key last), at most
    // MAX_ROW_DEPTH of them.
    vector<unsigned int> path;
};

class TableHierarchy {
public:
    TableHierarchy() : enabled(false), treeDirty(false) {}
    ~TableHierarchy();

    void setSource(IMapModel* source) { m_source = source; }

    // The counted group of the object's parent key (null in flat tables).
    RowGroup* getNode(IObject* object);
    void releaseNode(RowGroup* group);
    // Releases the groups of the rows; afterwards none may be left.
    void clearNodes(vector<RowGroup*> const& rowGroups);
    // The object with the key appeared: a waiting group of that key hangs
    // under the object's group. True when a link was made.
    bool linkWaitingNode(IObject* object, unsigned int key);
    // The object changed: its group follows a new parent. True when moved.
    bool relinkNode(IObject* object, unsigned int key);
    // The object vanished: its group loses its parent. True when it had one.
    bool unlinkNode(unsigned int key);
    void refreshPaths();
    // After any change of an object's parent, the groups once refused (a
    // loop, a chain too deep) may hang where their objects say. True when
    // one was linked.
    bool retryRefused();
    // The group of the object's parent key is still the row's group.
    bool fits(RowGroup* group, IObject* object);
    // Indentation depth of a group's rows.
    unsigned int depthOf(RowGroup const* group) const;

    // The hierarchical order of two rows: every row after its parent, each
    // subtree together, siblings by the sort keys.
    bool lessInHierarchy(TableSortKeys const& keys, IObject* a, RowGroup* groupA, IObject* b,
                         RowGroup* groupB);

    // Rows or groups hang under the row with the key.
    bool hasGroup(unsigned int key) const { return enabled && m_index.contains(key); }
    unsigned int groupCount() const { return m_index.size(); }

    bool enabled;
    bool treeDirty;

private:
    // Makes the groups up the object's parent chain that do not exist yet.
    RowGroup* makeChain(IObject* object);
    // Hanging the group under parent would close a loop or go too deep.
    bool refusesParent(RowGroup* group, RowGroup* parent);
    bool relink(IObject* object, unsigned int key);
    void computePath(RowGroup* group);
    IObject* representative(vector<unsigned int> const& path, unsigned int from, IObject* own);

    IMapModel* m_source = nullptr;
    map<unsigned int, RowGroup*> m_index;
    // Keys of groups left at the top because their link closed a loop or
    // went too deep.
    tree<unsigned int> m_refused;
    bool m_retrying = false;
};
