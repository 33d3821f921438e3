// The concatenation slot's builders, descriptor constructor and realization.
#include "gen/slot_concat.h"

#include "gen/ctype.h"
#include "gen/descriptor_error.h"
#include "gen/descriptor_object.h"
#include "gen/jsnode.h"
#include "gen/keyword.h"
#include "gen/slot_factory.h"
#include "gen/text_parts.h"

namespace {

// A part: a string names another slot; a node makes the part's own slot.
void readPart(ASlotRef& part, JSNode* node) {
    if (node->type == JSNode::STRING) {
        part.setName(node->value.text);
        return;
    }
    part.setSlot(slotFromNode(node, nullptr), true);
}

// How deep and how many texts of concats one text asks for. The type
// refuses descriptors whose texts do not end (text_parts.h); these bound
// the work of one that was refused all the same.
unsigned int g_textDepth = 0;
unsigned int g_textsLeft = 0;

void realizePart(SConcat* owner, ASlotRef& part, SlotMaster* master) {
    if (!part.ownsSlot() || !part.slot())
        return;
    part.giveUpSlot();
    master->addChild(owner, part.slot());
}

// The slot a part reads in the type: named, or made for it.
Slot* partIn(CType* type, ASlotRef const& part) {
    if (!part.name())
        return part.slot();
    return type ? type->slot(part.name()) : nullptr;
}

// A named part is looked up in the record's type; a part it lacks reads empty.
string partText(ASlotRef const& part, void* record) {
    IObject* object = reinterpret_cast<DescriptorObject*>(record);
    Slot* slot = part.name() ? part.lookupSlot(object) : part.slot();
    return slot ? slot->toString(record) : string();
}

} // namespace

string SConcat::toString(void* record) {
    if (g_textDepth == 0)
        g_textsLeft = MAX_TEXT_PARTS;
    if (g_textDepth >= DESCRIPTOR_MAX_DEPTH || g_textsLeft == 0)
        return string();
    --g_textsLeft;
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

void SConcat::textParts(CType* type, vector<Slot*>& parts) {
    parts.push_back(partIn(type, m_first));
    parts.push_back(partIn(type, m_second));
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
