// The descriptor reader of table containers: the common container keys, the
// map's own keys, its family, then its slots. A key whose value is not of
// its kind counts as 0 (128 for "writeperm", no command for "getallcmd");
// a missing key keeps the map's default.
#include "gen/container_map.h"

#include "gen/jsnode.h"
#include "gen/keyword.h"

namespace {

// Yields the text only for a string node. Any other kind of value gives null, so "fulltitle" is
// skipped, and "generic", "inherit", "typeon" and "maxobjsmsg" keep null.
char const* textOf(JSNode const* node) {
    return node->type == JSNode::STRING ? node->value.text : nullptr;
}

// The family keys, applied once every key is read.
struct Family {
    // hasGeneric and hasInherit record that the key appeared even when its value was not a string.
    // This lets a null name still reach inherit().
    bool hasGeneric = false;
    char const* generic = nullptr;
    char const* typeOn = nullptr;
    bool hasInherit = false;
    char const* inherit = nullptr;
    unsigned int typeValue = 0;
    bool hasMaxObjects = false;
    unsigned int maxObjects = 0;
    char const* maxObjectsMessage = nullptr;
};

// Reads one map key. Unknown keys fall through untouched. The "non" keys invert the flag:
// "nonaddable": 1 gives addable(false), and a non-number value counts as 0, so it gives
// addable(true).
void readMapKey(CMap& map, JSNode* child, Family& family) {
    char const* key = child->key;
    bool on = child->getU32(0) != 0;
    if (keyIs(key, "fulltitle")) {
        if (textOf(child))
            map.fullTitle(textOf(child));
    } else if (keyIs(key, "nonpublic")) {
        map.nonPublic(on);
    } else if (keyIs(key, "autostart")) {
        map.autoStart(on);
    } else if (keyIs(key, "autorefresh")) {
        map.autoRefresh(child->getU32(0));
    } else if (keyIs(key, "nonaddable")) {
        map.addable(!on);
    } else if (keyIs(key, "nonclonable")) {
        map.clonable(!on);
    } else if (keyIs(key, "removable")) {
        map.removable(on);
    } else if (keyIs(key, "nonmovable")) {
        map.movable(!on);
    } else if (keyIs(key, "ordered")) {
        map.ordered(on);
    } else if (keyIs(key, "refetchonchange")) {
        map.refetchOnChange(on);
    } else if (keyIs(key, "refetchonopen")) {
        map.refetchOnOpen(child->getU32(0));
    } else if (keyIs(key, "refreshfilter")) {
        map.refreshFilter(child->getU32(0));
    } else if (keyIs(key, "getallcmd")) {
        map.getAllCommand(child->getU32(0xFFFFFFFFu));
    } else if (keyIs(key, "maxobjs")) {
        // The count and its message are only stored here. They are paired after the loop, so
        // "maxobjsmsg" may come before or after "maxobjs".
        family.hasMaxObjects = true;
        family.maxObjects = child->getU32(0);
    } else if (keyIs(key, "maxobjsmsg")) {
        family.maxObjectsMessage = textOf(child);
    } else if (keyIs(key, "writeperm")) {
        map.writePermission(child->getU32(128));
    } else if (keyIs(key, "logstyle")) {
        map.logStyle(on);
    } else if (keyIs(key, "generic")) {
        family.hasGeneric = true;
        family.generic = textOf(child);
    } else if (keyIs(key, "typeon")) {
        family.typeOn = textOf(child);
    } else if (keyIs(key, "typevalue")) {
        family.typeValue = child->getU32(0);
    } else if (keyIs(key, "inherit")) {
        family.hasInherit = true;
        family.inherit = textOf(child);
    }
}

} // namespace

CType* mapContainerFromNode(JSNode* node) {
    // The map starts untitled. setupFromNode reads the common container keys and returns the list
    // node that addSlotsFromNode reads last.
    CMap* map = cmap(nullptr);
    JSNode* list = map->setupFromNode(node);
    Family family;
    // A null node has no children, which leaves every map default in place.
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next)
        if (child->key)
            readMapKey(*map, child, family);
    // Without "maxobjs", a "maxobjsmsg" is dropped.
    if (family.hasMaxObjects)
        map->maxObjects(family.maxObjects, family.maxObjectsMessage);
    // "generic" without "typeon" (or the reverse) registers nothing.
    if (family.hasGeneric && family.typeOn)
        map->generic(family.generic, family.typeOn);
    // A missing "typevalue" passes 0 as the subtype value.
    if (family.hasInherit)
        map->inherit(family.inherit, family.typeValue);
    // Slots are read after the family is applied, so an inheriting map already holds its generic
    // map's slots and path when its own are added.
    map->addSlotsFromNode(node, list);
    return map;
}
