// Row groups of hierarchical tables. The group invariants (a group is freed
// only when filed, nothing is left after clearing) are checked: a broken one
// is a fault of this file, logged as an assertion, and ends the process.
#include "widgets/table_hierarchy.h"

#include "base/heap.h"
#include "base/stream.h"
#include "data/object_map.h"

namespace {

void groupAssert(bool holds, int line) {
    if (holds)
        return;
    logStream << "ASSERT in uik/table:" << line << endl;
    fatalAbort("table group invariant");
}

} // namespace

TableHierarchy::~TableHierarchy() {
    for (auto it = m_index.begin(); it != m_index.end(); ++it)
        delete it->second;
}

RowGroup* TableHierarchy::getNode(IObject* object) {
    if (!enabled || !m_source || !object)
        return nullptr;
    return makeChain(object);
}

RowGroup* TableHierarchy::makeChain(IObject* object) {
    // Walk up the parents, filing each missing key with no group yet (so a
    // loop meets its own entry and ends), then make the groups top down.
    vector<unsigned int> chain;
    RowGroup* top = nullptr;
    IObject* current = object;
    for (;;) {
        // The key looked up is the parent ID of the current object, so the walk climbs by parent
        // keys rather than by the objects' own keys.
        unsigned int key = m_source->getParentID(current);
        auto found = m_index.find(key);
        if (found != m_index.end()) {
            top = found->second;
            // An existing group takes one more count for the group about to be made under it, or
            // for the caller when nothing new is made; a null entry is a key filed earlier in this
            // same walk, so the chain loops back, and the last filed key is refused so its group
            // stays at the top.
            if (top)
                ++top->count;
            else if (!chain.empty())
                m_refused.insertUnique(chain.back()); // its parent is in the chain: a loop
            break;
        }
        // The null placeholder is what lets a later step of a looping chain find this key and
        // stop.
        m_index[key] = nullptr;
        chain.push_back(key);
        // An object that names itself as parent ends the chain, and its group becomes a top group.
        if (key == m_source->getID(current))
            break;
        // Cutting at MAX_ROW_DEPTH keeps the chain and the paths bounded; the cut key is refused
        // and its group is made without a parent.
        if (chain.size() >= MAX_ROW_DEPTH) {
            m_refused.insertUnique(key);
            break;
        }
        IObject* parent = m_source->find(key);
        // When no object has the key yet, the last group stays at the top until linkWaitingNode
        // hangs it.
        if (!parent)
            break;
        current = parent;
    }
    RowGroup* group = top;
    // The groups are made from the highest filed key down, and each count of 1 belongs to the
    // group made next or to the caller. For example, object O has parent key p, object P has
    // parent key q, and no object has key q: the chain is [p, q], q is made at the top with a
    // count held by p, and p is returned with a count held by the caller.
    for (unsigned int i = chain.size(); i-- > 0;) {
        RowGroup* made = new RowGroup;
        made->count = 1;
        made->key = chain[i];
        made->parent = group;
        // The path is computed after the parent is set, so it already includes the group made just
        // above.
        computePath(made);
        m_index[chain[i]] = made;
        group = made;
    }
    return group;
}

// Dropping a group's last count unfiles and deletes it, then gives back the count it held on its
// parent, so the climb runs in a loop instead of recursing. A null group does nothing.
void TableHierarchy::releaseNode(RowGroup* group) {
    while (group) {
        groupAssert(group->count > 0, __LINE__);
        if (--group->count > 0)
            return;
        auto found = m_index.find(group->key);
        // A group reaching zero must still be the one filed under its key.
        groupAssert(found != m_index.end() && found->second == group, __LINE__);
        m_index.erase(found);
        RowGroup* parent = group->parent;
        delete group;
        group = parent;
    }
}

// Once every row has given back its count, every group must have reached zero, so the index must
// be empty before the refusals and the dirty flag are reset.
void TableHierarchy::clearNodes(vector<RowGroup*> const& rowGroups) {
    for (RowGroup* group : rowGroups)
        releaseNode(group);
    groupAssert(m_index.empty(), __LINE__);
    m_refused.clear();
    treeDirty = false;
}

// The climb from the would-be parent meets the group itself when the link would close a loop. It
// counts a link as too deep at MAX_ROW_DEPTH steps, for example when the parent already has 63
// ancestors.
bool TableHierarchy::refusesParent(RowGroup* group, RowGroup* parent) {
    unsigned int depth = 0;
    for (RowGroup* g = parent; g; g = g->parent) {
        if (g == group || ++depth >= MAX_ROW_DEPTH)
            return true;
    }
    return false;
}

bool TableHierarchy::linkWaitingNode(IObject* object, unsigned int key) {
    if (!enabled)
        return false;
    auto found = m_index.find(key);
    // Only a filed top group can wait for its parent object; a group that already has a parent is
    // left alone.
    if (found == m_index.end() || !found->second || found->second->parent)
        return false;
    RowGroup* group = found->second;
    // The count that getNode takes becomes the group's link to its parent, or is given back when
    // the link is refused.
    RowGroup* parent = getNode(object);
    if (!parent)
        return false;
    if (refusesParent(group, parent)) {
        releaseNode(parent);
        m_refused.insertUnique(key);
        return false;
    }
    group->parent = parent;
    treeDirty = true;
    // A new link can change which earlier refusals would still close a loop or go too deep.
    retryRefused();
    return true;
}

bool TableHierarchy::relinkNode(IObject* object, unsigned int key) {
    if (!enabled)
        return false;
    if (!relink(object, key))
        return false;
    retryRefused();
    return true;
}

// The m_retrying flag stops re-entry, because relink can reach unlinkNode, which calls this method
// again.
bool TableHierarchy::retryRefused() {
    // Relinking may refuse again (kept) or succeed (dropped); each pass that
    // links one may free others, so go on until a pass changes nothing.
    if (m_retrying || m_refused.empty())
        return false;
    m_retrying = true;
    bool any = false;
    bool linked = true;
    while (linked && !m_refused.empty()) {
        linked = false;
        vector<unsigned int> keys;
        // The keys are copied and the set is cleared so that relink can file fresh refusals during
        // the pass without changing the set being walked.
        for (unsigned int key : m_refused)
            keys.push_back(key);
        m_refused.clear();
        for (unsigned int key : keys) {
            // A key whose object no longer exists is simply dropped.
            IObject* object = m_source ? m_source->find(key) : nullptr;
            if (object && relink(object, key))
                linked = true;
        }
        any = any || linked;
    }
    m_retrying = false;
    if (any)
        treeDirty = true;
    return any;
}

bool TableHierarchy::relink(IObject* object, unsigned int key) {
    auto found = m_index.find(key);
    if (found == m_index.end() || !found->second)
        return false;
    RowGroup* group = found->second;
    // An object that names itself as parent stands at the top.
    if (m_source->getParentID(object) == key)
        return unlinkNode(key);
    // When the group already hangs under the group of the object's parent key, nothing changes and
    // no count is taken.
    auto wanted = m_index.find(m_source->getParentID(object));
    if (group->parent && wanted != m_index.end() && wanted->second == group->parent)
        return false;
    RowGroup* parent = getNode(object);
    // getNode counted the parent; when the parent is the same one, that extra count is given back.
    if (parent == group->parent) {
        releaseNode(parent);
        return false;
    }
    // A null parent is not checked for loops: the group then simply goes to the top.
    if (parent && refusesParent(group, parent)) {
        releaseNode(parent);
        m_refused.insertUnique(key);
        return false;
    }
    // The new parent's count from getNode becomes the link, and the old link's count is given back
    // afterwards; releasing a null old parent does nothing.
    RowGroup* old = group->parent;
    group->parent = parent;
    releaseNode(old);
    treeDirty = true;
    return true;
}

bool TableHierarchy::unlinkNode(unsigned int key) {
    auto found = m_index.find(key);
    if (found == m_index.end() || !found->second || !found->second->parent)
        return false;
    // The count the group held on its parent is given back, which may free the whole chain above
    // it.
    RowGroup* parent = found->second->parent;
    found->second->parent = nullptr;
    releaseNode(parent);
    treeDirty = true;
    retryRefused();
    return true;
}

void TableHierarchy::computePath(RowGroup* group) {
    // The nearest MAX_ROW_DEPTH keys, top first.
    vector<unsigned int>& path = group->path;
    // The path never ends up empty because the group itself is always pushed, so path.size() - 1
    // below cannot wrap. For example, group c under b under a collects [c, b, a] and reverses it
    // to [a, b, c].
    path.clear();
    for (RowGroup* g = group; g && path.size() < MAX_ROW_DEPTH; g = g->parent)
        path.push_back(g->key);
    for (unsigned int i = 0, j = path.size() - 1; i < j; ++i, --j) {
        unsigned int t = path[i];
        path[i] = path[j];
        path[j] = t;
    }
}

void TableHierarchy::refreshPaths() {
    if (!enabled || !treeDirty)
        return;
    // Every group is recomputed because one relink changes the paths of all groups below it. Each
    // group's path climbs its parents directly, so the order of the index does not matter.
    for (auto it = m_index.begin(); it != m_index.end(); ++it)
        if (it->second)
            computePath(it->second);
    treeDirty = false;
}

bool TableHierarchy::fits(RowGroup* group, IObject* object) {
    return group && group->key == m_source->getParentID(object);
}

unsigned int TableHierarchy::depthOf(RowGroup const* group) const {
    // A top group has a path of one key, which gives depth 0.
    return group && !group->path.empty() ? group->path.size() - 1 : 0;
}

IObject* TableHierarchy::representative(vector<unsigned int> const& path, unsigned int from,
                                        IObject* own) {
    // The representative is the first object on the path at or after from that still exists; when
    // none exists, it is the row itself.
    for (unsigned int i = from; i < path.size(); ++i)
        if (IObject* object = m_source->find(path[i]))
            return object;
    return own;
}

bool TableHierarchy::lessInHierarchy(TableSortKeys const& keys, IObject* a, RowGroup* groupA,
                                     IObject* b, RowGroup* groupB) {
    // Rows in the same group, or rows that have no group, are plain siblings.
    if (groupA == groupB || !groupA || !groupB)
        return lessRows(keys, a, b);
    vector<unsigned int> const& pa = groupA->path;
    vector<unsigned int> const& pb = groupB->path;
    unsigned int shorter = pa.size() < pb.size() ? pa.size() : pb.size();
    unsigned int i = 0;
    while (i < shorter && pa[i] == pb[i])
        ++i;
    if (i == shorter) {
        if (pa.size() == pb.size())
            return lessRows(keys, a, b);
        // When one path extends the other, and the shorter row is the object heading the longer
        // row's subtree, the parent row comes first. For example, with pa = [5, 7], pb = [5] and
        // b's ID equal to 7, a sorts after b.
        if (pa.size() > pb.size() && m_source->getID(b) == pa[shorter])
            return false;
        if (pb.size() > pa.size() && m_source->getID(a) == pb[shorter])
            return true;
    }
    // The rows are compared through the heads of the subtrees where the paths part, so each
    // subtree stays together. For example, with pa = [5, 7] and pb = [5, 9], i is 1, and the
    // objects with keys 7 and 9 are compared.
    return lessRows(keys, representative(pa, i, a), representative(pb, i, b));
}
