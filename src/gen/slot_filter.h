// The filter slot: the value filter of a table. It gives the table pane a
// choice box of "all", one entry per named condition of the type, and the
// values of a value list; the table then shows every row, the rows for
// which the chosen condition holds, or the rows whose filtered field shows
// the chosen value's name. An object added while a value is chosen gets
// that value in its filtered field.
//
// The choices are 32-bit values: 0xFFFFFFFF is "all", 0xFFFFFFFE - i the
// condition entry i, every other value one of the value list's. A value
// list that uses one of the reserved values cannot be filtered on it.
#pragma once

#include "base/vector.h"
#include "gen/slot.h"

class SFilter : public Slot {
public:
    struct Entry {
        char* conditionName;
        SlotCondition* condition;
        char* label;
    };
    enum : unsigned int { ALL = 0xFFFFFFFFu };

    SFilter() : m_filterOn(nullptr), m_filterSlot(nullptr), m_values(nullptr) {}
    ~SFilter() override;

    // Appends an entry: the type's condition of that name, shown as label.
    SFilter& on(char const* conditionName, char const* label);

    // Finds the entries' conditions and the filtered slot; a name the type
    // lacks refuses it.
    void realize(SlotMaster* master) override;
    // Also deletes the value list.
    void dropCache() override;
    // Gives the pane the table filter (hooks and choices); no column.
    void addColumn(ITablePane* pane) override;
    bool actsOnRows() override { return true; }

    // The common keys, "filteron", "values" and "conds".
    void setup(JSNode* node);
    char const* filterOn() const { return m_filterOn; }
    void setFilterOn(char const* slotName);
    Slot* filterSlot() const { return m_filterSlot; }
    void namedSlots(vector<Slot*>& out) override { out.push_back(m_filterSlot); }
    CEnum* values() const { return m_values; }
    // Takes the holder over, deleting the one before.
    void setValues(CEnum* values);
    vector<Entry> const& entries() const { return m_entries; }

private:
    char* m_filterOn;
    Slot* m_filterSlot;
    CEnum* m_values;
    vector<Entry> m_entries;
};

SFilter* sfilter(char const* filterOn, CEnum* values);
Slot* filterFromNode(JSNode* node);
