// Union and tuple slots: fields made of other slots. SUnion holds one value
// out of several alternative slots: in single mode a selector names the
// alternative in force, read from a key of its own or found as the first
// alternative whose key a message holds; otherwise its alternatives are
// ordinary fields shown as one. STuple shows and edits several slots as one
// field, or as two editors side by side.
#pragma once

#include "base/keys.h"
#include "base/vector.h"
#include "gen/slot.h"
#include "gen/union_binders.h"

class SUnion : public ATextSlot {
public:
    SUnion();
    // Deletes the alternatives the type did not take over, and the selector
    // element.
    ~SUnion() override;
    // The text-slot keys, then "id" (u or b), "single", "def", "resolvaddr",
    // "strict", and the alternatives of "c" with the selector values of
    // "mapping"; a single union binds its own field.
    void setup(JSNode* node);

    void realize(SlotMaster* master) override;
    void dropCache() override;
    member getMbr() override;
    IConvertor* createConvertor() override;
    IFilterFactory* createFilterFor(IEnum* names) override;
    IView* createView(void* record, bool readOnly) override;
    IView* createView(IObjectPane* pane, void* record, bool readOnly, Views& views) override;
    void addView(IObjectPane* pane, void* record, bool readOnly, Views& views) override;
    void ctor(void* record) override;
    void copy(void* record, void const* from) override;
    bool packsChildren() override { return !m_single; }
    // The alternatives and the members they brought.
    void innerSlots(vector<Slot*>& out) override;
    // With a selector key of its own it needs no other.
    bool needsId() override { return !m_selectorField; }
    unsigned int getFieldWidth() override;

    SUnion& id(kx::u32_id key);
    SUnion& id(kx::bool_id key);
    using ATextSlot::add;
    SUnion& add(unsigned int selectorValue, ATextSlot& alternative);
    SUnion& add(ATextSlot& alternative);
    // The binding of a single union: keyed or first-present. False, with
    // the descriptor error logged, when an alternative of a first-present
    // union has no field.
    bool bindSingle();

    bool single() const { return m_single; }
    void setSingle(bool on) { m_single = on; }
    unsigned int def() const { return m_def; }
    vector<unsigned int> const& selectorValues() const { return m_selectorValues; }
    unsigned int alternativeCount() const { return m_alternatives.size(); }

private:
    // The selector's own field over a u32 or bool key; makes the union single.
    template <class Key> SUnion& bindSelector(Key key);
    IView* viewOver(IEnum* joined, void* record, bool readOnly);
    IEnum* joinedEnum(void* record, IObjectPane* pane);

    bool m_single;
    unsigned int m_def;
    bool m_resolveAddr;
    bool m_strict;
    vector<Slot*> m_alternatives;
    vector<Slot*> m_children;
    vector<unsigned int> m_selectorValues;
    IField* m_selectorField;
    UnionMapping m_mapping;
    // The type took the alternatives over as its own slots.
    bool m_handedOver;
};

class STuple : public ATextSlot {
public:
    STuple();
    // Frees the texts; deletes the parts the type did not take over.
    ~STuple() override;
    // The text-slot keys, then "sep", "separate", "compact", "right",
    // "prefix" and the parts of "c".
    void setup(JSNode* node);
    void realize(SlotMaster* master) override;
    member getMbr() override;
    IConvertor* createConvertor() override;
    IView* createView(void* record, bool readOnly) override;
    IView* createView(IObjectPane* pane, void* record, bool readOnly, Views& views) override;
    void addColumn(ITablePane* pane) override;
    bool packsChildren() override { return owner() ? owner()->packsChildren() : true; }
    void innerSlots(vector<Slot*>& out) override {
        for (Slot* part : m_parts)
            out.push_back(part);
    }
    unsigned int getFieldWidth() override;
    using ATextSlot::add;
    STuple& add(Slot& part);
    void setSeparator(char const* text);
    // The parts are edited side by side.
    void setSeparate(bool on) { m_separate = on; }
    // The parts belong to someone else (a list of tuples): never deleted here.
    void borrowParts() { m_handedOver = true; }
    vector<Slot*> const& parts() const { return m_parts; }

private:
    string separator() const;
    void followPart();

    vector<Slot*> m_parts;
    char* m_sep;
    bool m_separate;
    bool m_compact;
    bool m_leftAligned;
    char* m_prefix;
    bool m_handedOver;
};

SUnion* sunion(char const* name);
STuple* stuple(char const* name);

Slot* unionFromNode(JSNode* node);
Slot* tupleFromNode(JSNode* node);
