// Slots that show an existing value again or a value derived from others:
// a column alias and a form alias of another slot of the type, change rates
// computed from two readings of a counter slot, the title of the object's
// own type, a gap between an object window's buttons, and a long text shown
// in a large fixed-font box ("packet").
#pragma once

#include "gen/slot.h"
#include "gen/slot_texts.h"

// The column of the slot of the same name, under the alias's own title.
class SColumnAlias : public ASlot {
public:
    void realize(SlotMaster* master) override;
    IFilterFactory* createFilterFor(IEnum* names) override;
    IColumn* createColumn() override;
    bool isAlias() override { return true; }
    void namedSlots(vector<Slot*>& out) override { out.push_back(m_target); }
    // The original's answer: the alias shows its value.
    bool kindSecretWithin(unsigned int depth) override;
    Slot* target() const { return m_target; }

protected:
    // Finds the target and takes its place and postfix; false without one.
    bool resolveTarget(SlotMaster* master);
    Slot* m_target = nullptr;
    // While the target makes the alias's filter or column: a target that
    // holds the alias, or holds an alias of a slot that holds this one,
    // asks it again, and then gets none.
    bool m_forwarding = false;
};

// A second form field of the slot of the same name.
class SAlias : public SColumnAlias {
public:
    IFilterFactory* createFilterFor(IEnum*) override { return nullptr; }
    IColumn* createColumn() override { return nullptr; }
    using Slot::createView;
    // The target's field over the same value, recorded under the alias.
    IView* createView(IObjectPane* pane, void* record, bool readOnly, Views& views) override;
};

// The change of a counter slot per second (times the scale), from two
// readings at least 900 ms apart; read-only.
class SChangeRate : public ATextSlot {
public:
    enum Kind { RATE, BIG_RATE, BIG_BIT_RATE };
    explicit SChangeRate(Kind kind);
    ~SChangeRate() override;
    // The text-slot keys, then "value" and "scale".
    void setup(JSNode* node);

    void realize(SlotMaster* master) override;
    void dropCache() override;
    member getMbr() override;
    IConvertor* createConvertor() override;
    using ATextSlot::createView;
    IView* createView(void* record, bool) override { return ATextSlot::createView(record, true); }
    void copy(void* record, void const* from) override;
    void generate(void* record) override;

    // The counter slot's name (copied).
    SChangeRate& value(char const* slotName);
    // The rate per second times the scale.
    SChangeRate& scale(unsigned int times);

private:
    bool big() const { return m_kind != RATE; }
    unsigned int valueBytes() const { return big() ? 8 : 4; }

    Kind m_kind;
    char* m_valueName;
    Slot* m_value;
    Slot* m_lastValue;
    Slot* m_lastTick;
    unsigned int m_scale;
};

// The title of the object's own container type.
class SObjectType : public ATextSlot {
public:
    SObjectType() { setReadOnly(true); }
    // The value is the object itself: offset 0, no value type.
    member getMbr() override;
    IConvertor* createConvertor() override;
    IFilterFactory* createFilterFor(IEnum* names) override;
    using ATextSlot::createView;
    IView* createView(void* record, bool) override { return ATextSlot::createView(record, true); }
};

// A gap of the size between the buttons of the object window.
class SButtonSep : public Slot {
public:
    explicit SButtonSep(unsigned int size) : m_size(size) {}
    // Only "id": the size.
    void setup(JSNode* node);
    void addView(IObjectPane* pane, void* record, bool readOnly, Views& views) override;
    unsigned int size() const { return m_size; }

private:
    unsigned int m_size;
};

// A string in a framed 76 by 20 box of the fixed font.
class SPacket : public SString {
public:
    IConvertor* createConvertor() override;
    using SString::createView;
    IView* createView(void* record, bool readOnly) override;
};

// The builders: each returns a new slot, named when the name is not null.
SColumnAlias* scolumnAlias(char const* name);
SAlias* salias(char const* name);
SChangeRate* schangeRate(char const* name);
SChangeRate* sbigChangeRate(char const* name);
SChangeRate* sbigBitChangeRate(char const* name);
SObjectType* sobjectType(char const* name);
SButtonSep* sbuttonSep(unsigned int size);

// The clock of the change rates, in milliseconds; tests set their own (null
// restores the system's).
void setChangeRateClock(unsigned int (*now)());

// The keywords' descriptor constructors.
Slot* columnAliasFromNode(JSNode* node);
Slot* aliasFromNode(JSNode* node);
Slot* changeRateFromNode(JSNode* node);
Slot* bigChangeRateFromNode(JSNode* node);
Slot* bigBitChangeRateFromNode(JSNode* node);
Slot* objectTypeFromNode(JSNode* node);
Slot* buttonSepFromNode(JSNode* node);
Slot* packetFromNode(JSNode* node);
