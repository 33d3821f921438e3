// Enum and set slots: a field with a closed vocabulary. SEnum holds one
// value of its "values" enumeration, optionally with a fallback slot that
// reads and shows values outside it; SSet holds a set of bits over the
// enumeration together with the mask of bits the value states. A form may
// show an enum as the window's selector row instead of a field.
#pragma once

#include "base/keys.h"
#include "gen/slot.h"

class SEnum : public ATextSlot {
public:
    SEnum();
    // Also deletes the fallback slot.
    ~SEnum() override;
    // The text-slot keys, then "def", "radio", "compact", "sortbyvalue",
    // "noautofix", "selector", "strict", "id" (u or b) and "c" (the
    // fallback slot).
    void setup(JSNode* node);

    void realize(SlotMaster* master) override;
    void dropCache() override;
    member getMbr() override;
    IConvertor* createConvertor() override;
    IFilterFactory* createFilterFor(IEnum* names) override;
    // The type-wide enumeration.
    IView* createView(void* record, bool readOnly) override;
    // The pane's enumeration for the record.
    IView* createView(IObjectPane* pane, void* record, bool readOnly, Views& views) override;
    // A selector goes to the window's selector row.
    void addView(IObjectPane* pane, void* record, bool readOnly, Views& views) override;
    void ctor(void* record) override;
    void copy(void* record, void const* from) override;

    SEnum& id(kx::u32_id key);
    SEnum& id(kx::bool_id key);
    // Takes the fallback slot over.
    void other(Slot* slot);
    Slot* other() const { return m_other; }

private:
    // The value's field over a u32 or bool key.
    template <class Key> SEnum& bindValue(Key key);
    IView* viewOver(IEnum* names, void* record, bool readOnly);

    unsigned int m_def;
    bool m_hasDef;
    bool m_radio;
    bool m_compact;
    bool m_sortByValue;
    bool m_noAutoFix;
    bool m_selector;
    bool m_strict;
    Slot* m_other;
};

class SSet : public ATextSlot {
public:
    SSet();
    // The text-slot keys, then "id" (u or U), "maskid" (u), "compact",
    // "small", "columns", "def", "policydef" and "band".
    void setup(JSNode* node);
    void realize(SlotMaster* master) override;
    member getMbr() override;
    IConvertor* createConvertor() override;
    IFilterFactory* createFilterFor(IEnum* names) override;
    using ATextSlot::createView;
    IView* createView(IObjectPane* pane, void* record, bool readOnly, Views& views) override;
    // The bits def (or the user's policy bits) and their complement as mask.
    void ctor(void* record) override;
    void copy(void* record, void const* from) override;

    SSet& id(kx::u32_id bits, kx::u32_id mask);
    SSet& id(kx::u32_array_id key);
    unsigned int columns() const { return m_columns; }

private:
    unsigned int m_columns;
    unsigned int m_def;
    bool m_policyDef;
    bool m_band;
};

SEnum* senum(char const* name);
SSet* sset(char const* name);

// Null, with the descriptor error logged, for an enum or set without values
// and an enum whose "c" makes no slot.
Slot* enumFromSlotNode(JSNode* node);
Slot* setFromNode(JSNode* node);
