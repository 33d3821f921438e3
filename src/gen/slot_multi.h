// The multi-value slot base: a value that is a list of elements. Its kinds
// give an element accessor (numbers, texts, addresses); a list of records
// instead names an element slot ("c"), whose member slots the slot lays out
// as one element record when it realizes, and binds the list to a key of
// nested messages, one message per element.
#pragma once

#include "base/keys.h"
#include "gen/element_layout.h"
#include "gen/slot.h"

class AMulti : public ATextSlot {
public:
    AMulti();
    // Deletes the element slot and the layout, releases the accessor.
    ~AMulti() override;

    IAccessor* accessor() override { return m_accessor; }
    // The accessor the kind makes; null for lists of records.
    virtual IAccessor* createAccessor() { return nullptr; }
    // The member of a value inside one element; empty unless a kind has one.
    virtual member elementMember();
    // The member of a presence byte after the list; empty unless a kind has one.
    virtual member getOptMbr();

    // Allocates the list, makes the accessor (the kind's, else the record
    // layout of the element slot) and lists the field.
    void realize(SlotMaster* master) override;
    void dropCache() override;
    // The list is a vector of element bytes.
    void ctor(void* record) override;
    void dtor(void* record) override;
    // Element by element through the accessor.
    void copy(void* record, void const* from) override;
    // The element slot for the empty name; null for any other.
    Slot* lookupSlot(char const* name) override;

    // Sets the element accessor (one reference; the old one is released).
    void accessor(IAccessor* accessor);
    // Takes over the element slot (replacing one given before).
    void element(Slot* slot);
    Slot* element() const { return m_element; }
    // A slot whose cache goes with this one's (not owned).
    void addSubSlot(Slot* slot) { m_subSlots.push_back(slot); }

    // The nested-message list: plain; with a presence key (optional); optional.
    AMulti& id(kx::message_array_id key);
    AMulti& id(kx::message_array_id key, kx::bool_id presence);
    AMulti& optID(kx::message_array_id key);

    // The text-slot keys, then "min", "max", "hideonempty", "showdef" and
    // the element slot from the first entry of "c".
    void setup(JSNode* node);

    unsigned int minCount() const { return m_min; }
    unsigned int maxCount() const { return m_max; }
    bool hideOnEmpty() const { return m_hideOnEmpty; }
    bool showDefault() const { return m_showDefault; }
    // The element layout, once realized with an element slot.
    ElementLayout const* layout() const { return m_layout; }

private:
    IAccessor* m_accessor;
    Slot* m_element;
    unsigned int m_min;
    unsigned int m_max;
    bool m_hideOnEmpty;
    bool m_showDefault;
    vector<Slot*> m_subSlots;
    ElementLayout* m_layout;
};

// The binder of a list of records as an array of nested messages: each
// element's member fields are packed into one message. Without a presence
// key an optional empty list lists its key for clearing; with one, the bool
// says whether the list is set.
IField* createNestedListBinder(AMulti* slot, kx::message_array_id key, kx::bool_id presence,
                               bool optional);
