// The nested-object slot: a field whose value is a whole object of an inner
// item type, made for each record and owned by it. The nested object travels
// as a nested message under its own key or, without one, as further fields of
// the outer message; its fields show as a group inside the outer form. It has
// no convertor, no column and no filter.
#pragma once

#include "base/keys.h"
#include "gen/slot.h"

class CItem;
class IObject;
struct JSNode;

class SObject : public Slot {
public:
    // Makes the inner item, which has no name.
    SObject();
    // Releases and deletes the inner item.
    ~SObject() override;

    // Binds the nested message under the key.
    SObject& id(kx::message_id key);
    // The common slot keys, then "id" (an 'm' key) and "c" (the inner
    // item's slots and conditions).
    void setup(JSNode* node);

    // Without a key the nested fields share the outer message; the inner
    // item takes the enclosing type's path and realizes; the value is a
    // reference to the nested object, writable and never optional.
    void realize(SlotMaster* master) override;
    // Also drops the inner item's caches.
    void dropCache() override;
    // The inner item's fields for the record's nested object, as one group
    // under the slot's name, below a heading row with its title.
    void addView(IObjectPane* pane, void* record, bool readOnly, Views& views) override;
    // A new nested object, held by its owner for the record; destroying
    // the record releases both.
    void ctor(void* record) override;
    void dtor(void* record) override;
    unsigned long long heldBytes(void* record) override;
    // The nested values go into the copy's own nested object.
    void copy(void* record, void const* from) override;
    // A field of the inner item, which lies in the record's nested object.
    Slot* lookupSlot(char const* name) override;
    void* remap(void* record) override;
    bool mapsRecord() override { return true; }
    // The inner item's secrets, within the nested message's key (in the
    // enclosing container without one).
    void registerKindSecrets(unsigned int container, unsigned int depth) override;

    using Slot::add;
    SObject& add(Slot& slot);
    SObject& add(SlotCondition& condition);

    CItem* innerType() const { return m_type; }
    // The nested object of a record (null before construction).
    IObject* nestedIn(void* record);

private:
    CItem* m_type;
    // Whether the records are the enclosing type's objects, so that a
    // nested object can tell the object it sits in about its changes.
    bool m_inObject;
};

SObject* sobject(char const* name);
// The "object" keyword.
Slot* objectFromNode(JSNode* node);
