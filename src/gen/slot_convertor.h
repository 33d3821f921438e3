// Slot convertors: copy one value from a slot of a source object into a slot
// of a target object (a context-menu link carrying a value into the window it
// opens). The base carries the value as it is: through the target's
// convertor from the source's text when both slots have convertors, else by
// the target's binder assigning it when both members are of one type. The kinds a link's "conv"
// names compute the target value instead.
//
// The objects are records of descriptor objects. A descriptor may put a
// "conv" between slots of any kinds, so every kind first checks that each
// slot's member is of the value type it reads or writes and copies nothing
// when one is not.
#pragma once

#include "base/reference.h"

class Slot;
struct JSNode;

class SlotConvertor : public IBase {
public:
    // Writes the target slot's value in the target record from the source.
    virtual void convert(Slot* source, void* sourceRecord, Slot* target, void* targetRecord);
};

// The default carrier.
SlotConvertor* slotConvertor();

// The copier a link's "conv" names, with its "val", "bool", "id", "mid" and
// "aid" members; null without "conv". A text that names no copier is a
// descriptor error ("ASSERT in " line, logged) and gives none.
SlotConvertor* conversionFromNode(JSNode* link);

// A context-menu link read in one pass: source and target slot names, the
// copier (one reference, or null) and whether the value is carried before
// the target is saved.
struct SlotLink {
    SlotLink() : source(nullptr), target(nullptr), convertor(nullptr), presave(false) {}
    ~SlotLink();
    char const* source;
    char const* target;
    SlotConvertor* convertor;
    bool presave;

    SlotLink(SlotLink const&) = delete;
    SlotLink& operator=(SlotLink const&) = delete;
};
// Reads "src", "dst", "conv" (with its members) and "presave"; the texts
// point into the node.
void readSlotLink(JSNode* link, SlotLink& out);
