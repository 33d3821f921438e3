// Wrapper slots: a slot around one other slot (the inner slot) that changes
// how its value is kept or shown. SOpt makes the inner value optional with
// a presence byte (0 absent, 1 present, 2 taken from the type's defaults);
// SNot puts a negation byte in front of it; SPrefix shows a fixed text
// before its text. The inner slot joins the type as the wrapper's child and
// keeps its own place in the record.
#pragma once

#include "base/keys.h"
#include "gen/slot.h"

// What the wrappers share: the inner slot, handed to the type when the
// wrapper realizes (until then the wrapper owns it).
class WrapperBase {
protected:
    WrapperBase() : m_inner(nullptr), m_adopted(false) {}
    ~WrapperBase();
    // Hands the inner slot to the master as the owner's child.
    void adopt(SlotMaster* master, Slot* owner);
    // The inner slot's member at its offset from the owner's value.
    member innerRelative(Slot* owner) const;
    void heldInner(vector<Slot*>& out) const {
        if (m_inner)
            out.push_back(m_inner);
    }

    Slot* m_inner;
    bool m_adopted;
};

class SOpt : public ATextSlot, private WrapperBase {
public:
    SOpt();
    // The text-slot keys, then "id" (b), "c", "def", "inv" and "showdef".
    void setup(JSNode* node);

    void realize(SlotMaster* master) override;
    member getMbr() override;
    // The inner text where the value is present, else empty.
    IConvertor* createConvertor() override;
    IFilterFactory* createFilterFor(IEnum* names) override;
    using ATextSlot::createView;
    IView* createView(IObjectPane* pane, void* record, bool readOnly, Views& views) override;
    void addView(IObjectPane* pane, void* record, bool readOnly, Views& views) override;
    // The inner column where the value is present, dimmed where it is a
    // default.
    IColumn* createColumn() override;
    string toString(void* record) override;
    void textParts(CType*, vector<Slot*>& parts) override;
    void innerSlots(vector<Slot*>& out) override { heldInner(out); }
    bool packsChildren() override { return m_ownKey; }
    bool needsId() override { return m_ownKey; }
    void ctor(void* record) override;
    void copy(void* record, void const* from) override;

    // Sets the inner slot, once (taken over).
    SOpt& slot(ASlot& inner);
    void setInner(Slot* inner);
    // A bool key tells the presence.
    SOpt& id(kx::bool_id key);
    SOpt& idInv(kx::bool_id key);
    SOpt& showDefault(bool on) {
        m_showDefault = on;
        return *this;
    }
    Slot* inner() const { return m_inner; }

private:
    unsigned char m_defPresence;
    bool m_showDefault;
    bool m_ownKey;
};

class SNot : public ATextSlot, private WrapperBase {
public:
    // The text-slot keys, then "c" and "id" (b).
    void setup(JSNode* node);

    void realize(SlotMaster* master) override;
    member getMbr() override;
    // "!" directly in front of the inner text when negated; without an inner
    // slot a plain yes/no.
    IConvertor* createConvertor() override;
    IFilterFactory* createFilterFor(IEnum* names) override;
    IView* createView(void* record, bool readOnly) override;
    IView* createView(IObjectPane* pane, void* record, bool readOnly, Views& views) override;
    IColumn* createColumn() override;
    // The inner key is packed through the wrapper's combined field.
    bool packsChildren() override { return false; }
    bool needsId() override { return false; }
    void innerSlots(vector<Slot*>& out) override { heldInner(out); }
    void copy(void* record, void const* from) override;

    SNot& slot(ASlot& inner);
    void setInner(Slot* inner);
    SNot& id(kx::bool_id key);
    Slot* inner() const { return m_inner; }
};

class SPrefix : public ASlot, private WrapperBase {
public:
    // The value-slot keys, then "c".
    void setup(JSNode* node);

    // Adds the inner slot; the prefix has no value of its own.
    void realize(SlotMaster* master) override;
    // The name directly in front of the inner text; nothing for an absent
    // optional inner value.
    IConvertor* createConvertor() override;
    unsigned int getFieldWidth() override;
    void innerSlots(vector<Slot*>& out) override { heldInner(out); }

    SPrefix& slot(ASlot& inner);
    void setInner(Slot* inner);
    Slot* inner() const { return m_inner; }
};

// The builders: each returns a new wrapper, named when the name is not null.
SOpt* sopt(char const* name);
SNot* snot(char const* name);
SPrefix* sprefix(char const* name);

// The keywords' descriptor constructors: a wrapper whose "c" makes no slot,
// or whose inner slot lacks the key or the convertor it needs, is left out.
Slot* optFromNode(JSNode* node);
Slot* notFromNode(JSNode* node);
Slot* prefixFromNode(JSNode* node);
