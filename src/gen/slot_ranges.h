// Number range and list slots: a range of unsigned or signed numbers held as
// a pair and carried by two keys, a list of numbers and a list of ranges
// each carried by one array key. All are edited as text through their
// convertors.
#pragma once

#include "base/keys.h"
#include "base/vector.h"
#include "gen/slot.h"

class SNumberRange : public ATextSlot {
public:
    // signedEnds: the integer range, with "low", "high" and "idhigh".
    explicit SNumberRange(bool signedEnds = false);
    // The text-slot keys, then the ends, the defaults and the two ids.
    void setup(JSNode* node);
    // A default whose low end lies above its high end is the whole range.
    void realize(SlotMaster* master) override;
    member getMbr() override;
    IConvertor* createConvertor() override;
    IFilterFactory* createFilterFor(IEnum* names) override;
    int getColumnAlignment() override { return 1; }
    void ctor(void* record) override;
    void copy(void* record, void const* from) override;
    SNumberRange& id(kx::u32_id low, kx::u32_id high);
    unsigned int defLow() const { return m_defLow; }
    unsigned int defHigh() const { return m_defHigh; }

private:
    bool m_signed;
    unsigned int m_radix;
    unsigned int m_min;
    unsigned int m_max;
    unsigned int m_unit;
    unsigned int m_defLow;
    unsigned int m_defHigh;
};

class SNumberList : public ATextSlot {
public:
    SNumberList();
    // The text-slot keys, then "min", "max", "radix", "def" (a list) and
    // "id" (U).
    void setup(JSNode* node);
    void realize(SlotMaster* master) override;
    member getMbr() override;
    IConvertor* createConvertor() override;
    IFilterFactory* createFilterFor(IEnum* names) override;
    int getColumnAlignment() override { return 1; }
    unsigned int getFieldWidth() override { return 22; }
    // An empty list, then the default numbers.
    void ctor(void* record) override;
    void dtor(void* record) override;
    unsigned long long heldBytes(void* record) override;
    void copy(void* record, void const* from) override;
    SNumberList& id(kx::u32_array_id key);
    vector<unsigned int> const& defaults() const { return m_defaults; }

private:
    unsigned int m_radix;
    unsigned int m_min;
    unsigned int m_max;
    vector<unsigned int> m_defaults;
};

class SNumberRangeList : public ATextSlot {
public:
    SNumberRangeList();
    // The text-slot keys, then "min", "max", "radix", "deflow", "defhigh"
    // and "id" (U).
    void setup(JSNode* node);
    void realize(SlotMaster* master) override;
    member getMbr() override;
    IConvertor* createConvertor() override;
    IFilterFactory* createFilterFor(IEnum* names) override;
    int getColumnAlignment() override { return 1; }
    void ctor(void* record) override;
    void dtor(void* record) override;
    unsigned long long heldBytes(void* record) override;
    void copy(void* record, void const* from) override;
    SNumberRangeList& id(kx::u32_array_id key);

private:
    unsigned int m_radix;
    unsigned int m_min;
    unsigned int m_max;
    unsigned int m_defLow;
    unsigned int m_defHigh;
};

SNumberRange* snumberRange(char const* name);
SNumberRange* sintegerRange(char const* name);
SNumberList* snumberList(char const* name);
SNumberRangeList* snumberRangeList(char const* name);

Slot* numberRangeFromNode(JSNode* node);
Slot* integerRangeFromNode(JSNode* node);
Slot* numberListFromNode(JSNode* node);
Slot* numberRangeListFromNode(JSNode* node);
