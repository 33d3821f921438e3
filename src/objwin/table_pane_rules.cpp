// The table pane's toolbar, selection, menu, key and request rules.
#include "objwin/table_pane_rules.h"

#include "data/object.h"
#include "data/object_map.h"
#include "data/packer.h"

namespace {

// True when the map's packer carries the field under tag, which decides whether Enable, Disable
// and Comment apply to this map at all.
bool hasTag(IGenericMap* map, unsigned int tag) {
    return map->getPacker()->has(tag);
}

// Static: the dynamic field reads false (or is missing).
bool isStatic(IObject* object) {
    // Null counts as not static, so callers may pass map->find's result unchecked and a vanished
    // row is skipped.
    return object && !isDynamicObject(object);
}

bool containsId(vector<unsigned int> const& ids, unsigned int id) {
    for (unsigned int i = 0; i < ids.size(); ++i)
        if (ids[i] == id)
            return true;
    return false;
}

// The lowest of ascending ids, -1 when empty.
unsigned int lowest(vector<unsigned int> const& ids) {
    // Relies on ids being ascending, so the first element is the lowest: for {4, 9} it yields 4.
    return ids.empty() ? NO_OBJECT_ID : ids[0];
}

// Whether ids follow each other in the row source's order.
bool isUnbrokenRun(IGenericMap* map, IMapModel* rows, vector<unsigned int> const& ids) {
    // Each id must be followed in device order by the next id in the list. For ids {5, 6}, order
    // 5, 6, 9 holds and order 5, 7, 6 breaks; a missing object also breaks the run.
    for (unsigned int i = 0; i + 1 < ids.size(); ++i) {
        IObject* object = map->find(ids[i]);
        if (!object || rows->nextID(object) != ids[i + 1])
            return false;
    }
    return true;
}

} // namespace

// The byte is read only when the packer has the field, so objects of maps without it count as
// non-dynamic; any non-zero byte counts as dynamic.
bool isDynamicObject(IObject* object) {
    unsigned char dynamic = 0;
    IPacker* packer = object->getPacker();
    if (!packer->has(TAG_DYNAMIC))
        return false;
    packer->get(TAG_DYNAMIC, object, &dynamic);
    return dynamic != 0;
}

unsigned int commandItemMask() {
    unsigned int mask = 0;
    // Items 1 to 8 plus Copy, Paste and their separator. Filter, its separator and Freeze are left
    // out, so the mask is 0x1FE | 0x3800 = 0x39FE.
    for (int id = PANE_ADD; id <= PANE_SEP_COMMENT; ++id)
        mask |= itemBit(id);
    return mask | itemBit(PANE_COPY) | itemBit(PANE_PASTE) | itemBit(PANE_SEP_CLIPBOARD);
}

unsigned int shownCommandItems(IGenericMap* map) {
    if (!map)
        return 0;
    unsigned int shown = 0;
    if (map->isAddEnabled())
        shown |= itemBit(PANE_ADD);
    if (map->isRemoveEnabled())
        shown |= itemBit(PANE_REMOVE);
    // The edit separator appears only when Add or Remove does, so a map allowing neither shows no
    // lone separator.
    if (shown)
        shown |= itemBit(PANE_SEP_EDIT);
    bool writable = !map->isReadOnly();
    // Enable/Disable and Comment need both the field and a writable map; a read-only map with a
    // comment field still hides Comment.
    if (hasTag(map, TAG_ENABLED) && writable)
        shown |= itemBit(PANE_ENABLE) | itemBit(PANE_DISABLE) | itemBit(PANE_SEP_STATE);
    if (hasTag(map, TAG_COMMENT) && writable)
        shown |= itemBit(PANE_COMMENT) | itemBit(PANE_SEP_COMMENT);
    return shown;
}

unsigned int selectionItemMask() {
    return itemBit(PANE_REMOVE) | itemBit(PANE_ENABLE) | itemBit(PANE_DISABLE) |
           itemBit(PANE_COMMENT) | itemBit(PANE_COPY);
}

unsigned int enabledSelectionItems(IGenericMap* map, vector<unsigned int> const& objectIds,
                                   vector<unsigned int> const& commentIds) {
    if (!map)
        return 0;
    // Object rows take precedence: comment rows are looked at only when no object row is selected.
    bool objectRows = !objectIds.empty();
    vector<unsigned int> const& ids = objectRows ? objectIds : commentIds;
    if (ids.empty())
        return 0;
    bool someRemovable = false;
    bool someStatic = false;
    for (unsigned int i = 0; i < ids.size(); ++i) {
        IObject* object = map->find(ids[i]);
        if (!object)
            continue;
        someRemovable = someRemovable || object->canRemove();
        someStatic = someStatic || isStatic(object);
    }
    // Comment needs exactly one row that is static in a changeable map, whichever list it came
    // from; two rows or one dynamic row leave it off.
    bool single = ids.size() == 1 && isStatic(map->find(ids[0])) && map->canChange();
    unsigned int enabled = single ? itemBit(PANE_COMMENT) : 0;
    if (objectRows) {
        if (someRemovable && map->canRemove())
            enabled |= itemBit(PANE_REMOVE);
        if (someStatic && map->canChange())
            enabled |= itemBit(PANE_ENABLE) | itemBit(PANE_DISABLE);
        // Copy is enabled for any object-row selection, even when none of its ids is found in the
        // map.
        enabled |= itemBit(PANE_COPY);
    } else if (someStatic && map->canRemove()) {
        enabled |= itemBit(PANE_REMOVE);
    }
    return enabled;
}

void removeRows(IGenericMap* map, vector<unsigned int> const& objectIds,
                vector<unsigned int> const& commentIds) {
    if (!map)
        return;
    // Only rows that may be removed: a selection may hold protected ones.
    for (unsigned int i = 0; i < objectIds.size(); ++i) {
        IObject* object = map->find(objectIds[i]);
        if (object && object->canRemove())
            map->remove(object, nullptr);
    }
    for (unsigned int i = 0; i < commentIds.size(); ++i) {
        // A row selected both as object and as comment was already handled by the loop above, so
        // its comment is not cleared too.
        if (containsId(objectIds, commentIds[i]))
            continue;
        IObject* object = map->find(commentIds[i]);
        if (!isStatic(object))
            continue;
        // Clearing writes an empty string into the comment field and commits the object, one
        // request per row.
        string empty;
        object->getPacker()->set(TAG_COMMENT, object, &empty);
        map->commit(object, nullptr);
    }
}

void setRowsEnabled(IGenericMap* map, vector<unsigned int> const& objectIds, bool enabled) {
    if (!map)
        return;
    for (unsigned int i = 0; i < objectIds.size(); ++i) {
        IObject* object = map->find(objectIds[i]);
        if (!isStatic(object))
            continue;
        // Without an enabled field the commit would only write back the
        // values the object was last read with.
        IPacker* packer = object->getPacker();
        if (!packer->has(TAG_ENABLED))
            continue;
        unsigned char value = enabled ? 1 : 0;
        packer->set(TAG_ENABLED, object, &value);
        map->commit(object, nullptr);
    }
}

IObject* commentTarget(IGenericMap* map, vector<unsigned int> const& objectIds,
                       vector<unsigned int> const& commentIds) {
    if (!map)
        return nullptr;
    // Object rows take precedence: with no object rows and commentIds {2, 8}, the target is object
    // 2.
    unsigned int id = objectIds.empty() ? lowest(commentIds) : lowest(objectIds);
    // An empty list or an id the map no longer holds both give null, which openComment in the pane
    // ignores.
    return id == NO_OBJECT_ID ? nullptr : map->find(id);
}

void reorderRows(IGenericMap* map, IMapModel* rows, vector<unsigned int> const& ids,
                 unsigned int target) {
    if (!map || !rows || ids.empty())
        return;
    // Dropping a contiguous selection onto one of its own rows would change nothing, so no request
    // is sent.
    if (containsId(ids, target) && isUnbrokenRun(map, rows, ids))
        return;
    unsigned int before = target;
    bool moved = false;
    // Walks from the last row to the first, placing each before the row after it. For ids {5, 6},
    // target 9 and order 5, 7, 6, 9, row 6 is already before 9 and stays; then 5 is moved before
    // 6, one request.
    for (unsigned int i = ids.size(); i-- > 0;) {
        IObject* object = map->find(ids[i]);
        if (!object)
            continue;
        // A row dropped before itself is in place: moving it before its own
        // id would ask the device for an impossible move.
        bool inPlace = ids[i] == before || rows->nextID(object) == before;
        // Once any row has been moved, every earlier row is moved as well, without the in-place
        // check.
        if (moved || !inPlace) {
            map->move(object, before, nullptr);
            moved = true;
        }
        before = ids[i];
    }
}

vector<PaneKey> const& paneKeys() {
    // Filled on the first call and shared by all panes afterwards; the returned reference stays
    // valid for the program's life.
    static vector<PaneKey> keys;
    if (keys.empty()) {
        // Enable and Disable each have two key codes; every code goes to the table's key binding
        // unchanged.
        PaneKey const table[] = {
            {0x2D, PANE_ADD},           {0x2E, PANE_REMOVE},       {0x6B, PANE_ENABLE},
            {0x80000045, PANE_ENABLE},  {0x6D, PANE_DISABLE},      {0x80000044, PANE_DISABLE},
            {0x8000004D, PANE_COMMENT}, {0x8000002F, PANE_FILTER}, {0x74, KEY_RELOAD},
        };
        for (unsigned int i = 0; i < sizeof table / sizeof table[0]; ++i)
            keys.push_back(table[i]);
    }
    return keys;
}

namespace {

void addLine(vector<PaneMenuLine>& lines, unsigned int id, string const& label,
             bool greyed = false) {
    PaneMenuLine line = {id, label, false, greyed};
    lines.push_back(line);
}

void addSeparator(vector<PaneMenuLine>& lines) {
    addLine(lines, 0, string());
}

void addStandardLines(IGenericMap* map, vector<string> const& typeNames, IObject* underMouse,
                      vector<PaneMenuLine>& lines) {
    bool enabledTag = hasTag(map, TAG_ENABLED);
    bool commentTag = hasTag(map, TAG_COMMENT);
    // Select All is offered only when some selection command can exist for this map.
    if (map->isRemoveEnabled() || enabledTag || commentTag) {
        addSeparator(lines);
        addLine(lines, MENU_SELECT_ALL, "Select All\tCtrl+A");
    }
    if (map->isAddEnabled()) {
        addSeparator(lines);
        // Without subtypes Add is a plain entry; with them it is a submenu line whose entries the
        // pane builds from the type names.
        if (typeNames.empty()) {
            addLine(lines, MENU_ADD, "Add\tINS");
        } else {
            PaneMenuLine add = {MENU_ADD_TYPE, "Add", true, false};
            lines.push_back(add);
        }
    }
    if (!underMouse)
        return;
    if (map->isRemoveEnabled()) {
        // The row under the pointer decides, as it is the one removed.
        addSeparator(lines);
        addLine(lines, MENU_REMOVE, "Remove\tDEL", !underMouse->canRemove() || !map->canRemove());
    }
    // Dynamic rows can get Remove but never Enable, Disable or Comment.
    if (isDynamicObject(underMouse))
        return;
    if (enabledTag) {
        addLine(lines, MENU_ENABLE, "Enable\tCtrl+E");
        addLine(lines, MENU_DISABLE, "Disable\tCtrl+D");
    }
    if (commentTag)
        addLine(lines, MENU_COMMENT, "Comment\tCtrl+M");
}

} // namespace

void paneMenuLines(IGenericMap* map, vector<string> const& typeNames, IObject* underMouse,
                   vector<PaneMenuExtra> const& extras, vector<PaneMenuLine>& lines) {
    // The output is rebuilt from scratch; a null or read-only map contributes only the host's
    // extra entries.
    lines.clear();
    if (map && !map->isReadOnly())
        addStandardLines(map, typeNames, underMouse, lines);
    bool first = true;
    // The id uses the extra's index in extras even when earlier extras were skipped, so MENU_EXTRA
    // + i always maps back to the same host entry: the third extra gets MENU_EXTRA + 2.
    for (unsigned int i = 0; i < extras.size(); ++i) {
        if (extras[i].needsObject && !underMouse)
            continue;
        // Only the first shown extra gets a separator before it.
        if (first)
            addSeparator(lines);
        first = false;
        addLine(lines, MENU_EXTRA + i, extras[i].label, extras[i].greyed);
    }
}
