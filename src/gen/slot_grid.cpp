// The grid of numbers named by position: its sparse binding (pairs of
// position and value), its form (an object grid of labelled fields, one per
// named position) and its descriptor constructor.
#include "gen/slot_grid.h"

#include "base/message.h"
#include "data/packer.h"
#include "values/accessor.h"
#include "values/convertor.h"
#include "gen/descriptor_object.h"
#include "gen/enum_holder.h"
#include "gen/field_factory.h"
#include "gen/jsnode.h"
#include "gen/slot_field.h"
#include "gen/slot_numbers.h"
#include "objwin/object_grid.h"
#include "uik/enumeration.h"

namespace {

typedef vector<unsigned int> Numbers;

unsigned int const GRID_COLUMNS = 2;

// The sparse grid binding: the array holds (position, value) for every cell
// that is not 0; reading sets the list to the grid's size, all 0, then the
// cells the pairs name. Positions past the size and a trailing odd entry
// are ignored.
class SparseArrayField : public IField {
public:
    SparseArrayField(kx::u32_array_id key, unsigned int size) : m_key(key), m_size(size) {}

    void load(kx::message const& message, void* value) override {
        if (!message.hasArray(m_key))
            return;
        Numbers& cells = *static_cast<Numbers*>(value);
        cells.assign(m_size, 0);
        Numbers const& pairs = message.getU32ArrayRef(m_key);
        for (unsigned int i = 0; i + 1 < pairs.size(); i += 2)
            if (pairs[i] < m_size)
                cells[pairs[i]] = pairs[i + 1];
    }
    void save(kx::message& message, void const* value) override {
        Numbers const& cells = *static_cast<Numbers const*>(value);
        Numbers& pairs = message.editU32Array(m_key);
        pairs.clear();
        for (unsigned int i = 0; i < cells.size(); ++i)
            if (cells[i] != 0) {
                pairs.push_back(i);
                pairs.push_back(cells[i]);
            }
    }
    bool has(kx::message const& message) override { return message.hasArray(m_key); }
    void unset(kx::message& message) override { unsetKey(message, m_key); }
    void set(void*, void const*) override {}
    void get(void const*, void*) override {}

private:
    kx::u32_array_id m_key;
    unsigned int m_size;
};

// One cell of the grid for a field: the value is the whole list, and the
// cell is found by position at every use, so that the field never keeps a
// pointer into a list the device may have resized. A cell the list does not
// reach reads as empty and is made when the field stores into it.
class GridCellConvertor : public IConvertor {
public:
    GridCellConvertor(IConvertor* cell, unsigned int position)
        : m_cell(cell), m_position(position) {}

    string toString(void const* value) override {
        unsigned int const* cell = cellOf(value);
        return cell ? m_cell->toString(cell) : string();
    }
    void fromString(void* value, string const& text) override {
        Numbers& cells = *static_cast<Numbers*>(value);
        if (cells.size() <= m_position)
            cells.resize(m_position + 1, 0);
        m_cell->fromString(&cells[m_position], text);
    }
    bool isValid(string const& text) override { return m_cell->isValid(text); }
    bool hasValue(void const* value) override {
        unsigned int const* cell = cellOf(value);
        return cell && m_cell->hasValue(cell);
    }
    string hint(string const& text) override { return m_cell->hint(text); }
    void setDefault(void* value) override {
        Numbers& cells = *static_cast<Numbers*>(value);
        if (cells.size() <= m_position)
            cells.resize(m_position + 1, 0);
        m_cell->setDefault(&cells[m_position]);
    }
    string describe() override { return m_cell->describe(); }
    bool less(void const* a, void const* b) override {
        unsigned int const* x = cellOf(a);
        unsigned int const* y = cellOf(b);
        if (!x || !y)
            return !x && y;
        return m_cell->less(x, y);
    }

private:
    unsigned int const* cellOf(void const* value) const {
        Numbers const& cells = *static_cast<Numbers const*>(value);
        return m_position < cells.size() ? &cells[m_position] : nullptr;
    }

    Reference<IConvertor> m_cell;
    unsigned int m_position;
};

IObject* objectOf(void* record) {
    return reinterpret_cast<DescriptorObject*>(record);
}

} // namespace

SGridMultiNumber::SGridMultiNumber() {
    accessor(arrayAccessor(0));
    element(snumber(nullptr));
}

SGridMultiNumber& SGridMultiNumber::id(kx::u32_array_id key, unsigned int size) {
    setDefaultCount(size);
    field(slotField(this, new SparseArrayField(key, size)));
    return *this;
}

IView* SGridMultiNumber::createView(void* record, bool readOnly) {
    if (hasFlag(SLOT_NONPUBLIC) || broken() || !element() || !record)
        return nullptr;
    // Only a slot of a type shows an object's record: inside a list element
    // the record is the element's bytes, with no object to make a grid of.
    if (index() == NO_SLOT_INDEX)
        return nullptr;
    IConvertor* cell = element()->getConvertor();
    if (!cell)
        return nullptr;
    IEnum* names = values() ? values()->getEnum() : nullptr;
    Reference<IEnum> keepNames(names);
    ObjectGrid* grid = fieldObjectGrid(objectOf(record), getTitle(), GRID_COLUMNS);
    if (!grid)
        return nullptr;
    void* list = valueIn(record);
    string postfix = slotPostfix(this, readOnly);
    bool editable = !readOnly && !isReadOnly();
    unsigned int count = static_cast<unsigned int>(static_cast<Numbers*>(list)->size());
    for (unsigned int i = 0; i < count; ++i) {
        string label;
        if (!names || !names->getName(i, &label))
            continue;
        IConvertor* conv = new GridCellConvertor(cell, i);
        IView* view = editable ? fieldTextView(label, list, conv, 0, 1)
                               : fieldTextBoxView(label, list, conv, 0, 0);
        grid->addView(view, postfix);
        grid->nextCell();
    }
    return grid;
}

SGridMultiNumber* sgridMultiNumber(char const* name) {
    return named(new SGridMultiNumber, name);
}

// The number-list keys: a descriptor grid is stored as the plain list.
// "maxsize" is its size; "defsize" when given counts over it.
Slot* gridMultiNumberFromNode(JSNode* node) {
    SGridMultiNumber* slot = new SGridMultiNumber;
    JSNode* maxSize = node->child("maxsize");
    unsigned int size = maxSize ? maxSize->getU32(0) : 0;
    if (size > MAX_DEFAULT_COUNT)
        return refused(slot, "maxsize above 4096");
    if (!numberListFromNode(slot, node, false))
        return nullptr;
    if (!node->child("defsize"))
        slot->setDefaultCount(size);
    return slot;
}
