// Time slots: a duration (SInterval), a time stamp shown as the time since
// it (SAge) or as a date (SDate), and a date with a time of day kept as two
// numbers (SDateAndTime). The clock's date, time of day and time zone alone
// are number kinds (slot_numbers.h).
#pragma once

#include "base/keys.h"
#include "gen/slot.h"

class SInterval : public ATextSlot {
public:
    SInterval();
    // The text-slot keys, then "min", "max", "scale", "def" and "id" (u).
    void setup(JSNode* node);
    void realize(SlotMaster* master) override;
    member getMbr() override;
    IConvertor* createConvertor() override;
    IFilterFactory* createFilterFor(IEnum* names) override;
    unsigned int getFieldWidth() override { return 11; }
    int getColumnAlignment() override { return 1; }
    void ctor(void* record) override;
    void copy(void* record, void const* from) override;
    SInterval& id(kx::u32_id key);

private:
    unsigned int m_min;
    unsigned int m_max;
    unsigned int m_scale;
    unsigned int m_def;
};

// A new record holds 0xFFFFFFFF: no time stamp yet.
class SAge : public ATextSlot {
public:
    SAge();
    // The text-slot keys, then "scale" and "id" (u); without a binding the
    // slot is bound to the all-ones key.
    void setup(JSNode* node);
    void realize(SlotMaster* master) override;
    member getMbr() override;
    IConvertor* createConvertor() override;
    IFilterFactory* createFilterFor(IEnum* names) override;
    unsigned int getFieldWidth() override { return 11; }
    int getColumnAlignment() override { return 1; }
    void ctor(void* record) override;
    void copy(void* record, void const* from) override;
    SAge& id(kx::u32_id key);

private:
    unsigned int m_scale;
};

class SDate : public ATextSlot {
public:
    // The text-slot keys, then "id" (u).
    void setup(JSNode* node);
    void realize(SlotMaster* master) override;
    member getMbr() override;
    IConvertor* createConvertor() override;
    unsigned int getFieldWidth() override { return 12; }
    void copy(void* record, void const* from) override;
    SDate& id(kx::u32_id key);
};

// The value: the date (seconds since 1970-01-01 at the start of its day),
// then the time of day in seconds.
class SDateAndTime : public ATextSlot {
public:
    SDateAndTime();
    // The text-slot keys, then "def", "todaydef", "relative", "scale", and
    // the keys "id" with "timeid" (two keys) or "id" alone (one key).
    void setup(JSNode* node);
    void realize(SlotMaster* master) override;
    member getMbr() override;
    IConvertor* createConvertor() override;
    unsigned int getFieldWidth() override { return 12; }
    int getColumnAlignment() override { return 1; }
    void ctor(void* record) override;
    void copy(void* record, void const* from) override;
    SDateAndTime& id(kx::u32_id date, kx::u32_id time);
    // One key of seconds carrying date and time together.
    SDateAndTime& id(kx::u32_id key);

private:
    unsigned int m_def;
    bool m_todayDef;
    bool m_relative;
    unsigned int m_scale;
};

SInterval* sinterval(char const* name);
SAge* sage(char const* name);
SDate* sdate(char const* name);
SDateAndTime* sdateAndTime(char const* name);

Slot* intervalFromNode(JSNode* node);
Slot* ageFromNode(JSNode* node);
Slot* dateFromNode(JSNode* node);
Slot* dateAndTimeFromNode(JSNode* node);
