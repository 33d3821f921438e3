// Slots that show a value of an object as a small table inside its form:
// the grid of numbers named by position ("gridmultinumber"), the read-only
// table of records packed one after another into one number list
// ("numbertable"), and the live table of another device path with the
// fields of its selected row below it ("table").
#pragma once

#include "base/keys.h"
#include "gen/slot_multi.h"

class CItem;
class CMap;

// A fixed count of numbers by position, each position named by the slot's
// "values"; the form edits the named positions as a grid of two columns.
// Unnamed positions are kept and written back with the rest.
class SGridMultiNumber : public SMultiNumber {
public:
    SGridMultiNumber();
    using SMultiNumber::createView;
    using SMultiNumber::id;
    // The object grid of the record's object with one labelled field per
    // named position.
    IView* createView(void* record, bool readOnly) override;
    // The grid's size as the default count, bound as pairs of position and
    // value (zero cells left out, padded to the size on reading).
    SGridMultiNumber& id(kx::u32_array_id key, unsigned int size);
};

// One number list holding rows of a private row type back to back; the form
// shows it as a read-only table whose columns are the row type's slots.
class SNumberTable : public SMultiNumber {
public:
    SNumberTable();
    // Deletes the row type.
    ~SNumberTable() override;
    // As the number list, then finishes the row type.
    void realize(SlotMaster* master) override;
    // Also releases the row type.
    void dropCache() override;
    using SMultiNumber::createView;
    IView* createView(void* record, bool readOnly) override;
    CMap* rowType() const { return m_rowType; }

private:
    CMap* m_rowType;
};

// No value of its own: the objects of another device path as a table in the
// form, and the fields of the lowest selected row below it.
class STable : public Slot {
public:
    STable();
    // Deletes both types.
    ~STable() override;
    // The map type's device path (two words).
    STable& path(unsigned int first, unsigned int second);
    // Finishes the map type, then the item type over a copy of its path.
    void realize(SlotMaster*) override;
    // Also releases both types.
    void dropCache() override;
    // The embedded table under the slot's name, then the item fields.
    void addView(IObjectPane* pane, void* record, bool readOnly, Views& views) override;
    CMap* mapType() const { return m_map; }
    CItem* itemType() const { return m_item; }

private:
    CMap* m_map;
    CItem* m_item;
};

// The builders; the first two are named when the name is not null.
SGridMultiNumber* sgridMultiNumber(char const* name);
SNumberTable* snumberTable(char const* name);
STable* stable();

// The descriptor constructors. A slot that cannot work as built is left out
// with an "ASSERT in " line: null.
Slot* gridMultiNumberFromNode(JSNode* node);
Slot* numberTableFromNode(JSNode* node);
Slot* tableFromNode(JSNode* node);
