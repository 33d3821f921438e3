// Slots: the fields of a descriptor container type. A slot knows its name and
// title, where its value lives in an object's record (offset), which message
// key carries it (an IField), the flags and the condition that govern it, and
// how its value is constructed, destroyed and copied inside the record.
//
// Slot is the root; ASlot adds the read-only and optional flags of value
// slots. A type lays out the record through the SlotMaster interface that its
// slots realize against. Slots are plain heap objects owned by their type or
// by the composite slot that holds them; they are not reference-counted.
#pragma once

#include "base/geometry.h"
#include "base/member.h"
#include "base/string.h"
#include "base/vector.h"
#include "gen/descriptor_error.h"

class AMulti;
class ATextSlot;
class CEnum;
class CType;
class IAccessor;
class IConvertor;
class IEnum;
class IField;
class IColumn;
class IFilterFactory;
class IFlag;
class IObjectPane;
class ITablePane;
class IToolbar;
class IView;
class Slot;
class Views;
class SlotCondition;
struct JSNode;

// Where a master places a value of size bytes: small values align to their
// size, values of 4 bytes and more to 4, and those of 8 and more (pointers,
// 64-bit numbers) to the platform's pointer alignment (4 in the 32-bit
// program, 8 in 64-bit tests), so that 64-bit builds never read a misaligned
// pointer.
unsigned int alignmentFor(unsigned int size);

// Value kinds are told by member types, never by sizes: in the 32-bit
// program a text, a pointer and a number are all four bytes wide.
// Whether both slots hold values of one kind (the same member type; a slot
// without a member type has no kind).
bool sameValueKind(Slot* a, Slot* b);
// Whether the slot's value is a 32-bit number.
bool holdsU32(Slot* slot);
// Whether the slot's value is plain bytes (no text, list or pointer) at
// least that wide, so that reading a number of that width from it is safe.
bool holdsPlainBytes(Slot* slot, unsigned int width);

// What a type offers its slots while they realize.
class SlotMaster {
public:
    virtual ~SlotMaster() {}
    // Gives the slot its place in the record: size bytes, and whether the value
    // needs construction and destruction.
    virtual void allocate(Slot* slot, unsigned int size, bool construct, bool destruct) = 0;
    // Lists the slot's field for packing.
    virtual void addKey(Slot* slot, bool readOnly, bool optional) = 0;
    // A composite hands over a child, which the master adds and realizes.
    virtual void addChild(Slot* owner, Slot* child) = 0;
    // The first slot of that name that is not an alias; null when none.
    virtual Slot* slot(char const* name) = 0;
    // The container type, or null for masters that are not one.
    virtual CType* getCType() = 0;
};

// The slot flag bits.
enum SlotFlag : unsigned char {
    SLOT_HIDE = 1u << 0,
    SLOT_NONPUBLIC = 1u << 1,
    SLOT_OVERRIDE = 1u << 2,
    SLOT_HARDFILTER = 1u << 3,
    SLOT_INLINEPOSTFIX = 1u << 4,
};
unsigned char const SLOT_BASE_FLAGS = 0x1F;

// The index of a slot not yet added to a type.
int const NO_SLOT_INDEX = -1;

class Slot {
public:
    Slot();
    // Frees the texts; the field and the caches go with dropCache().
    virtual ~Slot();

    // Null: the slot makes no filter.
    virtual IFilterFactory* createFilterFor(IEnum*) { return nullptr; }
    virtual bool isReadOnly() { return false; }
    // False: the slot takes no children.
    virtual bool add(Slot*) { return false; }
    // Nothing: the slot holds no value.
    virtual void realize(SlotMaster*) {}
    // Releases the field, the convertor and the filter factory.
    virtual void dropCache();
    // The slot's member: its offset, no member type.
    virtual member getMbr();
    // The member type of a value that lives in the slot's form view only
    // (a toggle's mode), never in a record; null for every other slot.
    virtual member_type const* viewOnlyValueType() { return nullptr; }
    // Null: the slot has no convertor.
    virtual IConvertor* createConvertor() { return nullptr; }
    // The filter of the slot's values, named by the enumeration when given.
    virtual IFilterFactory* createFilter(IEnum* names) { return createFilterFor(names); }
    // The slot's form field over record + offset (count 0); null: none.
    virtual IView* createView(void*, bool) { return nullptr; }
    // The form field for the pane's object: createView(record, readOnly),
    // recorded in the views.
    virtual IView* createView(IObjectPane* pane, void* record, bool readOnly, Views& views);
    // Adds the form field to the pane under the slot's name, with the
    // postfix text.
    virtual void addView(IObjectPane* pane, void* record, bool readOnly, Views& views);
    // A toolbar child's button with that id on the form's toolbar (null in
    // the native build); answers the view through which the form governs
    // the button, or null when the slot adds none (its id stays a gap). The
    // pane is the form the toolbar is placed in, and outlives the button.
    virtual IView* addToToolbar(IObjectPane*, void*, IToolbar*, int) { return nullptr; }
    // The slot's table column (count 0); null: the slot has none.
    virtual IColumn* createColumn() { return nullptr; }
    // Adds the column to the pane, unless the slot is nonpublic, has no name
    // or width -1, or its condition hides it for every row.
    virtual void addColumn(ITablePane* pane);
    // Whether the slot's table part acts on the table's own rows (a row
    // filter, a menu entry or button over the selected rows) rather than
    // adding columns: it reads the rows with its type's layout.
    virtual bool actsOnRows() { return false; }
    // Adds the column made for the slot under the title, with the slot's
    // postfix (unless inline), width and visibility.
    void addColumnAs(ITablePane* pane, IColumn* column, string const& title);
    virtual void addFlags(vector<IFlag*>&, void*) {}
    // The colour given: slots that colour the row return another.
    virtual Color getColor(Color color, void*) { return color; }
    // The value operations on record + offset; the base holds plain bytes.
    virtual void ctor(void*) {}
    virtual void dtor(void*) {}
    // The heap bytes the value holds (its texts' and lists' blocks); plain
    // values hold none.
    virtual unsigned long long heldBytes(void*) { return 0; }
    virtual void copy(void*, void const*) {}
    virtual void generate(void*) {}
    virtual bool isAlias() { return false; }
    // The record the slot's value lives in.
    virtual void* remap(void* record) { return record; }
    // Composites find their children by name.
    virtual Slot* lookupSlot(char const*) { return nullptr; }
    // Whether the slots lookupSlot finds lie in a record of this slot's own
    // (a status object, a nested object), which remap gives for the
    // enclosing record; they have no fields among the enclosing form's.
    virtual bool mapsRecord() { return false; }
    // Adds the other slots of the type this one found by name when it
    // realized, for a type that inherits it and may replace them.
    virtual void namedSlots(vector<Slot*>&) {}
    // The convertor's text of the value; empty without a convertor.
    virtual string toString(void* record);
    // The slots whose texts toString() joins into this one's (a concat's
    // parts, a group's first field); named parts as the type finds them.
    virtual void textParts(CType*, vector<Slot*>&) {}
    // Whether the keys of owned slots are registered with the type.
    virtual bool packsChildren() { return true; }
    // The element accessor of list values; null for other slots.
    virtual IAccessor* accessor() { return nullptr; }
    // Whether a value slot of the type must carry a field binding.
    virtual bool needsId() { return true; }
    // Whether the value may be absent from a message (value slots' "opt").
    virtual bool isOptional() { return false; }
    // The slot as a text slot, or null: composites ask their children.
    virtual ATextSlot* asTextSlot() { return nullptr; }
    // The slot as a list slot, or null.
    virtual AMulti* asMulti() { return nullptr; }
    // Whether the value stays out of requests: a password nobody typed is
    // never sent as an empty one.
    virtual bool withheld(void*) { return false; }
    // Whether the value is or holds a password or another secret: a secret
    // or password of its own kind, or one in a slot it holds or stands for
    // (a wrapper's value, a union's alternative, a tuple's part, a list's
    // element, an alias's original). Its form field tells its edits without
    // their text, whichever view draws it.
    bool carriesSecret() { return secretWithin(0); }
    // The answer depth slots down from the one asked. Past the deepest
    // nesting a descriptor may have (a ring of names), the answer is yes.
    bool secretWithin(unsigned int depth) {
        return depth >= DESCRIPTOR_MAX_DEPTH || kindSecretWithin(depth);
    }
    // Tells the log's dumps the keys under which the slot's secrets travel
    // (gen/secret_log_keys.h), within the container key's nested messages
    // (OWN_RECORD: the object's own record), depth slots down from the
    // type's; nothing past the deepest nesting.
    void registerLogSecrets(unsigned int container, unsigned int depth) {
        if (depth < DESCRIPTOR_MAX_DEPTH)
            registerKindSecrets(container, depth);
    }
    // The value went to the device: one sent only once it was typed (a
    // password) is dropped, and the field is untouched again.
    virtual void sent(void*) {}
    // The slots this one holds and packs or shows as its own value (a
    // wrapper's value, a union's alternatives, a tuple's parts, a group's
    // fields).
    virtual void innerSlots(vector<Slot*>&) {}
    // Where after the value's start a one-byte negation mark of its own
    // lies (a tristate's); 0 for values without one.
    virtual unsigned int negationMark() { return 0; }
    // Whether the value is a list of texts (a vector<string>), whatever
    // member type the slot reports.
    virtual bool holdsTextList() { return false; }

    // Attaches a field binding (one reference; null allowed), releasing the
    // one before.
    void field(IField* binding);
    IField* getField() const { return m_field; }
    // createConvertor() on first use, kept with one reference.
    IConvertor* getConvertor();
    // createFilter(null) on first use, kept with one reference.
    IFilterFactory* getFilterFactory();
    // The title, else the name.
    string getTitle() const;
    bool isColumnHidden() const { return (m_flags & SLOT_HIDE) || m_width == 0; }

    // Reads the common keys of a descriptor node.
    void setup(JSNode* node);

    // The value's address in a record.
    void* valueIn(void* record) const { return static_cast<unsigned char*>(record) + m_offset; }

    char const* name() const { return m_name; }
    // Replaces the name with a copy of the text (null clears it).
    void setName(char const* text);
    char const* title() const { return m_title; }
    void setTitle(char const* text);
    char const* onName() const { return m_onName; }
    void setOnName(char const* text);
    char const* postfix() const { return m_postfix; }
    void setPostfix(char const* text);

    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    Slot* owner() const { return m_owner; }
    void setOwner(Slot* owner) { m_owner = owner; }
    unsigned int offset() const { return m_offset; }
    void setOffset(unsigned int offset) { m_offset = offset; }
    // The bytes the type allocated for the value.
    unsigned int valueSize() const { return m_valueSize; }
    void setValueSize(unsigned int size) { m_valueSize = size; }
    SlotCondition* condition() const { return m_condition; }
    void setCondition(SlotCondition* condition) { m_condition = condition; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    int width() const { return m_width; }
    void setWidth(int width) { m_width = width; }
    bool hasFlag(SlotFlag flag) const { return (m_flags & flag) != 0; }
    void setFlag(SlotFlag flag, bool on);

    Slot(Slot const&) = delete;
    Slot& operator=(Slot const&) = delete;

protected:
    // The kind's answers, below the deepest nesting: whether the value is
    // or holds a secret, and the keys its secrets travel under. Here: those
    // of the slots it holds, in the same record.
    virtual bool kindSecretWithin(unsigned int depth);
    virtual void registerKindSecrets(unsigned int container, unsigned int depth);

    // Subclasses may keep their own bits above the five of the base.
    unsigned char m_flags;

private:
    char* m_name;
    char* m_title;
    int m_index;
    Slot* m_owner;
    unsigned int m_offset;
    unsigned int m_valueSize;
    IField* m_field;
    char* m_onName;
    SlotCondition* m_condition;
    char* m_postfix;
    int m_tag;
    IConvertor* m_convertor;
    IFilterFactory* m_filterFactory;
    int m_width;
};

// A value slot: read-only and optional flags, field width.
class ASlot : public Slot {
public:
    ASlot() : m_readOnly(false), m_optional(false) {}
    bool isReadOnly() override { return m_readOnly; }
    bool isOptional() override { return m_optional; }
    virtual unsigned int getFieldWidth() { return 5; }

    // The common keys, then "ro" and "opt".
    void setup(JSNode* node);

    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on) { m_readOnly = on; }
    bool optional() const { return m_optional; }
    void setOptional(bool on) { m_optional = on; }

private:
    bool m_readOnly;
    bool m_optional;
};

// A value shown and edited as text through its convertor; its kinds supply
// the member and the convertor.
class ATextSlot : public ASlot {
public:
    ATextSlot() : m_values(nullptr), m_sorted(false) {}
    // Deletes the values holder.
    ~ATextSlot() override;
    IFilterFactory* createFilterFor(IEnum*) override { return nullptr; }
    // The convertor's text column (with the inline postfix), wrapped in the
    // condition column under a live or hiding condition.
    IColumn* createColumn() override;
    using Slot::createView;
    // Read-only: a text box; editable: a combo box over the values holder,
    // else a text field; an optional slot's editor offers the default.
    IView* createView(void* record, bool readOnly) override;
    // The same field through that convertor and those names (null: none).
    IView* textFieldView(void* record, bool readOnly, IConvertor* conv, IEnum* names);
    // As the base, with the postfix label; a view with settings gives them
    // to the pane.
    void addView(IObjectPane* pane, void* record, bool readOnly, Views& views) override;
    // Without names given, the values holder's enumeration names the values.
    IFilterFactory* createFilter(IEnum* names) override;
    // Also deletes the values holder.
    void dropCache() override;
    unsigned int getFieldWidth() override { return 5; }
    // -1: text drawn from the cell's left edge; number kinds answer 1.
    virtual int getColumnAlignment() { return -1; }
    // The postfix shown beside the field; empty when read-only or asked to.
    string postfixLabel(bool suppress);
    ATextSlot* asTextSlot() override { return this; }

    // The value-slot keys, then "sorted" and the "values" holder.
    void setup(JSNode* node);
    bool sorted() const { return m_sorted; }
    // The suggested values; null when none were given.
    CEnum* values() const { return m_values; }
    // Takes the holder over, deleting the one before.
    void setValues(CEnum* values);
    // While set, the read-only text box of the field shows nothing for an
    // unset value (Views::showUnsetAsEmpty); for the making of one view.
    void showUnsetAsEmpty(bool on) { m_unsetShownEmpty = on; }

private:
    CEnum* m_values;
    bool m_sorted;
    bool m_unsetShownEmpty = false;
};

// The title, else the name, else empty.
string slotTitle(Slot const* slot);
// The postfix; empty when the slot is read-only, suppress is set or there is
// none.
string slotPostfix(Slot* slot, bool suppress);
// Hands the pane the settings the view keeps, if it keeps any.
void addViewSettings(IObjectPane* pane, IView* view);

// Names the slot when a name is given; returns it for chaining.
template <class S> S* named(S* slot, char const* name) {
    if (name)
        slot->setName(name);
    return slot;
}

// The slot's name, or empty when it has none.
// A slot set up from its descriptor node, for the keyword factory.
template <class S> Slot* fromNode(S* slot, JSNode* node) {
    slot->setup(node);
    return slot;
}

inline char const* nameOf(Slot* slot) {
    return slot->name() ? slot->name() : "";
}
