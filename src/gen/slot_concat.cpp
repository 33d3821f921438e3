// The concatenation slot's builders, descriptor constructor and realization.
#include "gen/slot_concat.h"

#include "base/stream.h"
#include "gen/descriptor_error.h"
#include "gen/descriptor_object.h"
#include "gen/jsnode.h"
#include "gen/keyword.h"
#include "gen/slot_factory.h"

namespace {

// A part: a string names another slot; a node makes the part's own slot.
void readPart(ASlotRef& part, JSNode* node) {
    if (node->type == JSNode::STRING) {
        part.setName(node->value.text);
        return;
    }
    part.setSlot(slotFromNode(node, nullptr), true);
}

// A part that names the concat itself or a slot holding it would ask for
// its own text again: it is refused and reads empty.
bool namesItself(SConcat* concat, ASlotRef& part, SlotMaster* master) {
    Slot* named = part.name() ? master->slot(part.name()) : nullptr;
    for (Slot* up = concat; named && up; up = up->owner())
        if (up == named)
            return true;
    return false;
}

// How deep texts of concats inside concats are asked for; parts that name
// each other in a ring stop here instead of exhausting the stack.
unsigned int g_textDepth = 0;

void realizePart(SConcat* owner, ASlotRef& part, SlotMaster* master) {
    if (namesItself(owner, part, master)) {
        logStream << "concat " << nameOf(owner) << ": part <" << part.name()
                  << "> is the concat or holds it" << endl;
        DESCRIPTOR_REFUSE(master);
        part.setName(nullptr);
        return;
    }
    if (!part.ownsSlot() || !part.slot())
        return;
    part.giveUpSlot();
    master->addChild(owner, part.slot());
}

// A named part is looked up in the record's type; a part it lacks reads empty.
string partText(ASlotRef const& part, void* record) {
    IObject* object = reinterpret_cast<DescriptorObject*>(record);
    Slot* slot = part.name() ? part.lookupSlot(object) : part.slot();
    return slot ? slot->toString(record) : string();
}

} // namespace

string SConcat::toString(void* record) {
    if (g_textDepth >= DESCRIPTOR_MAX_DEPTH)
        return string();
    ++g_textDepth;
    string first = partText(m_first, record);
    string second = partText(m_second, record);
    --g_textDepth;
    if (second.empty())
        return first;
    if (first.empty())
        return second;
    return first + m_separator + second;
}

void SConcat::realize(SlotMaster* master) {
    realizePart(this, m_first, master);
    realizePart(this, m_second, master);
}

SConcat* concat(char const* first, char const* second, char const* sep) {
    SConcat* slot = new SConcat();
    slot->first().setName(first);
    slot->second().setName(second);
    slot->setSeparator(sep);
    return slot;
}

SConcat* concat(Slot* first, Slot* second, char const* sep) {
    SConcat* slot = new SConcat();
    slot->first().setSlot(first, true);
    slot->second().setSlot(second, true);
    slot->setSeparator(sep);
    return slot;
}

SConcat* concat(char const* first, Slot* second, char const* sep) {
    SConcat* slot = new SConcat();
    slot->first().setName(first);
    slot->second().setSlot(second, true);
    slot->setSeparator(sep);
    return slot;
}

Slot* concatFromNode(JSNode* node) {
    SConcat* slot = new SConcat();
    for (JSNode* child = node->firstChild(); child; child = child->next) {
        if (!child->key)
            continue;
        if (keyIs(child->key, "first"))
            readPart(slot->first(), child);
        else if (keyIs(child->key, "second"))
            readPart(slot->second(), child);
        else if (keyIs(child->key, "sep"))
            slot->setSeparator(child->type == JSNode::STRING ? child->value.text : nullptr);
    }
    return slot;
}
