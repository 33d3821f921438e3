// The descriptor readers of container types: the common container keys and
// the slot list. Members are read once in text order; a later duplicate wins
// and a member of the wrong node type is ignored. Keys that mean something
// together do not depend on that order: an object-form name slot joins the
// type with the slot list (after a map's "inherit"), and the alias, the name
// slot and every other name bind at realization, after overrides.
#include "gen/ctype.h"

#include "base/stream.h"
#include "gen/descriptor_error.h"
#include "gen/jsnode.h"
#include "gen/keyword.h"
#include "gen/predicate.h"
#include "gen/slot_condition.h"
#include "gen/slot_factory.h"
#include "gen/typedkey.h"

#include <stdlib.h>

namespace {

char const* textOf(JSNode const* node) {
    return node->type == JSNode::STRING ? node->value.text : nullptr;
}

} // namespace

void CType::addSlotNode(JSNode* element) {
    SlotCondition* condition = nullptr;
    unsigned int faults = descriptorFaultCount();
    Slot* slot = slotFromNode(element, &condition);
    // A slot left out for a fault (an optional's broken value, a list's
    // element, an enum's fallback, a table's column) refuses the container
    // as a fault found while it realizes does.
    if (descriptorFaultCount() != faults)
        refuse();
    if (slot)
        add(*slot);
    else if (condition)
        add(*condition);
}

// "colors": one rule per element with an "on" text and a "#rrggbb" colour.
static void readColors(CType& type, JSNode* list) {
    for (JSNode* element = list->firstChild(); element; element = element->next) {
        JSNode* on = element->child("on");
        JSNode* color = element->child("color");
        char const* onText = on ? textOf(on) : nullptr;
        char const* colorText = color ? textOf(color) : nullptr;
        if (!onText || !colorText || colorText[0] != '#')
            continue;
        // "#rrggbb": red in the high byte, unlike Color's own order.
        unsigned int rgb = static_cast<unsigned int>(strtoul(colorText + 1, nullptr, 16));
        type.color(onText, Color(static_cast<int>(rgb >> 16 & 0xFF),
                                 static_cast<int>(rgb >> 8 & 0xFF), static_cast<int>(rgb & 0xFF)));
    }
}

JSNode* CType::setupFromNode(JSNode* node) {
    JSNode* list = nullptr;
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        switch (leadWord(key)) {
        case keyWord("titl"):
            if (keyIs(key, "title") && textOf(child))
                title(textOf(child));
            break;
        case keyWord("name"):
            if (keyIs(key, "name") && textOf(child)) {
                free(m_name);
                m_name = child->dupString();
            } else if (keyIs(key, "nameval")) {
                if (textOf(child)) {
                    free(m_nameValue);
                    m_nameValue = child->dupString();
                } else if (child->type == JSNode::OBJECT) {
                    // Added with the slot list: an "inherit" read later must
                    // find the type without slots.
                    Slot* slot = slotFromNode(child, nullptr);
                    delete m_pendingNameSlot;
                    m_pendingNameSlot = slot;
                    if (!slot)
                        logStream << "unknown name slot" << endl;
                }
            }
            break;
        case keyWord("pref"):
            if (keyIs(key, "prefix") && textOf(child))
                prefix(textOf(child));
            break;
        case keyWord("path"):
            if (child->type == JSNode::ARRAY)
                setPath(pathFromNode(child));
            break;
        case keyWord("pred"):
            if (child->type == JSNode::OBJECT)
                predicate(createPredicate(child));
            break;
        case keyWord("hide"):
            hidden(child->getU32(0) != 0);
            break;
        case keyWord("ro"):
            readOnly(child->getU32(0) != 0);
            break;
        case keyWord("icon"):
            if (keyIs(key, "iconon") && textOf(child)) {
                iconOn(textOf(child));
            } else if (keyIs(key, "icons") && child->type == JSNode::OBJECT) {
                m_icons.clear();
                for (JSNode* entry = child->firstChild(); entry; entry = entry->next)
                    icon(static_cast<int>(entry->getU32(0)),
                         static_cast<unsigned int>(strtoul(entry->key, nullptr, 0)));
            }
            break;
        case keyWord("tree"):
            if (keyIs(key, "treeon") && textOf(child))
                treeOn(textOf(child));
            break;
        case keyWord("high"):
            if (keyIs(key, "highlight") && textOf(child))
                highlight(textOf(child));
            break;
        case keyWord("colo"):
            if (keyIs(key, "colors") && child->type == JSNode::ARRAY)
                readColors(*this, child);
            break;
        case keyWord("def"):
            if (isTypedKey(child, 'm'))
                m_defaultsKey = readTypedKey(child);
            break;
        case keyWord("c"):
            list = child;
            break;
        default:
            break;
        }
    }
    return list;
}

void CType::addSlotsFromNode(JSNode* node, JSNode* list) {
    if (m_pendingNameSlot) {
        Slot* nameSlot = m_pendingNameSlot;
        m_pendingNameSlot = nullptr;
        name(m_name, nameSlot, nullptr);
    }
    if (!list)
        return;
    readIntoType(list, *this);
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next)
        if (child->key && keyIs(child->key, "alias") && textOf(child))
            alias(textOf(child));
}
