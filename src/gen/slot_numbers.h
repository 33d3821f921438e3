// Number slots: one numeric value of an object. SNumber keeps a 32-bit
// unsigned number whose kinds differ in the convertor that formats it (signed
// integers, sizes, bit rates, the clock's date and time); SNumBar shows a
// number as a bar; SHyperlink names another object by its id; SFixedPoint
// keeps a scaled decimal; SBigNumber and its kinds a 64-bit number. Each is
// built from a descriptor node or by a builder and bound to its key.
#pragma once

#include "base/geometry.h"
#include "base/keys.h"
#include "base/vector.h"
#include "gen/slot.h"

class CEnum;

class SNumber : public ATextSlot {
public:
    SNumber();
    // The text-slot keys, then "min", "max", "radix", "def", "optval",
    // "scale" and "id" (u with the scale, or b).
    void setup(JSNode* node);

    // Without a default the minimum is the default (and the none value).
    void realize(SlotMaster* master) override;
    member getMbr() override;
    IConvertor* createConvertor() override;
    IFilterFactory* createFilterFor(IEnum* names) override;
    // Nonpublic: the hidden value; with values: a combo box.
    IView* createView(void* record, bool readOnly) override;
    // Values that depend on the object (its own lists, a query over its
    // fields) name and offer this object's entries in its form.
    IView* createView(IObjectPane* pane, void* record, bool readOnly, Views& views) override;
    int getColumnAlignment() override { return 1; }
    void ctor(void* record) override;
    void copy(void* record, void const* from) override;

    SNumber& id(kx::u32_id key);
    // The record holds the message value times the scale.
    SNumber& id(kx::u32_id key, unsigned int scale);
    SNumber& id(kx::bool_id key);

    unsigned int def() const { return m_def; }
    unsigned int optval() const { return m_optval; }
    unsigned int radix() const { return m_radix; }
    unsigned int minValue() const { return m_min; }
    unsigned int maxValue() const { return m_max; }
    bool hasDef() const { return m_hasDef; }
    // A default that is also the none value.
    void setDef(unsigned int value) {
        m_def = m_optval = value;
        m_hasDef = true;
    }
    void setRange(unsigned int min, unsigned int max) {
        m_min = min;
        m_max = max;
    }

protected:
    unsigned int m_def;
    unsigned int m_optval;
    unsigned int m_radix;
    unsigned int m_min;
    unsigned int m_max;
    bool m_hasDef;

private:
    IView* numberView(void* record, bool readOnly, IConvertor* conv, IEnum* names);
    // The value's field over a u32 or bool key.
    template <class Key> SNumber& bindValue(Key key);
};

// The bar display of a number: read-only, the value over levels of colour.
class SNumBar : public SNumber {
public:
    SNumBar();
    // The number keys, then "offset", "max", "scale", "id" (without scale)
    // and "colors".
    void setup(JSNode* node);
    IConvertor* createConvertor() override;
    IFilterFactory* createFilterFor(IEnum* names) override;
    IView* createView(void* record, bool readOnly) override;
    // The bar whatever the values: as any slot.
    IView* createView(IObjectPane* pane, void* record, bool readOnly, Views& views) override {
        return Slot::createView(pane, record, readOnly, views);
    }

    vector<unsigned int> const& levels() const { return m_levels; }
    vector<string> const& labels() const { return m_labels; }
    vector<Color> const& colours() const { return m_colours; }

private:
    unsigned int m_offset;
    unsigned int m_barMax;
    unsigned int m_scale;
    vector<unsigned int> m_levels;
    vector<string> m_labels;
    vector<Color> m_colours;
};

// Another object named by its id (0xFFFFFFFF: none), among the objects at a
// device path.
class SHyperlink : public ATextSlot {
public:
    SHyperlink();
    ~SHyperlink() override;
    // The text-slot keys, then "id" (u) and "path".
    void setup(JSNode* node);
    void realize(SlotMaster* master) override;
    void dropCache() override;
    member getMbr() override;
    IConvertor* createConvertor() override;
    using ATextSlot::createView;
    IView* createView(void* record, bool readOnly) override;
    void ctor(void* record) override;
    void copy(void* record, void const* from) override;
    unsigned int const* path() const { return m_path; }

private:
    unsigned int* m_path;
    CEnum* m_holder;
};

// A scaled decimal: the record holds the value times the scale.
class SFixedPoint : public ATextSlot {
public:
    SFixedPoint();
    // The text-slot keys, then "def", "scale", "offset", "low", "high",
    // "max", "trimzeros" and "id" (u).
    void setup(JSNode* node);
    void realize(SlotMaster* master) override;
    member getMbr() override;
    IConvertor* createConvertor() override;
    IFilterFactory* createFilterFor(IEnum* names) override;
    // A bar column when "max" is given.
    IColumn* createColumn() override;
    int getColumnAlignment() override { return 1; }
    void ctor(void* record) override;
    void copy(void* record, void const* from) override;
    SFixedPoint& id(kx::u32_id key);
    int def() const { return m_def; }

private:
    int m_def;
    unsigned int m_scale;
    int m_offset;
    int m_low;
    int m_high;
    unsigned int m_barMax;
    bool m_trimZeros;
};

// A 64-bit number; its kinds change only the convertor.
class SBigNumber : public ATextSlot {
public:
    enum Kind { NUMBER, DECIMAL, BYTES, UNIT, BITRATE };
    explicit SBigNumber(Kind kind = NUMBER);
    // The text-slot keys, then "min", "def", "max" and "id" (q or Q).
    void setup(JSNode* node);
    void realize(SlotMaster* master) override;
    member getMbr() override;
    IConvertor* createConvertor() override;
    IFilterFactory* createFilterFor(IEnum* names) override;
    int getColumnAlignment() override { return 1; }
    void ctor(void* record) override;
    void copy(void* record, void const* from) override;
    SBigNumber& id(kx::u64_id key);
    SBigNumber& id(kx::u64_array_id key);

private:
    Kind m_kind;
    unsigned long long m_def;
    unsigned long long m_min;
    unsigned long long m_max;
};

// The builders: a new slot, named when the name is not null.
SNumber* snumber(char const* name);
SNumber* sinteger(char const* name);
SNumber* sdecimal(char const* name);
SNumber* sbytes(char const* name);
SNumber* skbytes(char const* name);
SNumber* sunit(char const* name);
SNumber* sbitrate(char const* name);
SNumber* sclockDate(char const* name);
SNumber* sclockTime(char const* name);
SFixedPoint* sfixedPoint(char const* name);
SBigNumber* sbigNumber(char const* name);
SBigNumber* sbigDecimal(char const* name);
SBigNumber* sbigBytes(char const* name);
SBigNumber* sbigUnit(char const* name);
SBigNumber* sbigBitrate(char const* name);

// The keywords' descriptor constructors.
Slot* numberFromNode(JSNode* node);
Slot* integerFromNode(JSNode* node);
Slot* timezoneFromNode(JSNode* node);
Slot* decimalFromNode(JSNode* node);
Slot* bytesFromNode(JSNode* node);
Slot* kbytesFromNode(JSNode* node);
Slot* unitFromNode(JSNode* node);
Slot* bitrateFromNode(JSNode* node);
Slot* clockDateFromNode(JSNode* node);
Slot* clockTimeFromNode(JSNode* node);
Slot* numBarFromNode(JSNode* node);
Slot* hyperlinkFromNode(JSNode* node);
Slot* fixedPointFromNode(JSNode* node);
Slot* bigNumberFromNode(JSNode* node);
Slot* bigDecimalFromNode(JSNode* node);
Slot* bigBytesFromNode(JSNode* node);
Slot* bigUnitFromNode(JSNode* node);
Slot* bigBitrateFromNode(JSNode* node);
