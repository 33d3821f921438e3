// The boolean and flag slots: descriptor setup, record values, bindings,
// the flags each adds to a row, the row colours and the filter entries.
#include "gen/slot_flags.h"

#include "base/stream.h"
#include "data/field_kinds.h"
#include "data/held_bytes.h"
#include "data/packer.h"
#include "values/enum_convertors.h"
#include "values/filter.h"
#include "values/filter_factories.h"
#include "values/wrapper_convertors.h"
#include "gen/active_flag_view.h"
#include "gen/ctype.h"
#include "gen/descriptor_error.h"
#include "gen/enum_holder.h"
#include "gen/field_factory.h"
#include "gen/hidden_value_view.h"
#include "gen/jsnode.h"
#include "gen/keyword.h"
#include "gen/predicate_kinds.h"
#include "gen/slot_condition.h"
#include "gen/slot_field.h"
#include "gen/typedkey.h"
#include "objwin/table_pane.h"
#include "uik/flag.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <new>

namespace {

// Marks "no bit given" in SBool::setup, which then binds the whole value instead of a single bit.
unsigned int const NO_BIT = 0xFFFFFFFFu;

// The name with its first letter upper-cased: a filter entry's title.
string capitalised(char const* name) {
    // A null name gives an empty title, and "dhcp" gives "Dhcp".
    string text(name ? name : "");
    if (!text.empty())
        text[0] = static_cast<char>(toupper(static_cast<unsigned char>(text[0])));
    return text;
}

// Compares each flag's getValue with the band. A flag of the same band already on the row
// suppresses banded flags that come after it.
bool hasBand(vector<IFlag*> const& flags, int band) {
    for (IFlag* flag : flags)
        if (flag && flag->getValue() == band)
            return true;
    return false;
}

// Only the description of the row's first flag is compared.
bool firstIs(vector<IFlag*> const& flags, char const* name) {
    return !flags.empty() && flags[0] && flags[0]->getDescription() == string(name);
}

// A pair of flags made on first use and kept for the process: one for a
// byte that is not 0, one for 0.
struct FlagPair {
    IFlag* on;
    IFlag* off;
};
// Each flag gets one reference that is never released, so the static pairs built from it stay
// valid for the process.
FlagPair makePair(char onLetter, char const* onName, char offLetter, char const* offName) {
    FlagPair pair = {fieldFlag(onLetter, string(onName), Color(), 0),
                     fieldFlag(offLetter, string(offName), Color(), 0)};
    pair.on->addRef();
    pair.off->addRef();
    return pair;
}

// The standard state slots: a byte of the object's state, with the flag,
// colour and filter entry its kind gives.
class StateSlot : public Slot {
public:
    // The kind indexes NAMES, TAGS and TITLES, so those arrays must keep this order.
    enum Kind { ENABLE, ACTIVE, INVALID, DYNAMIC, PRESET };

    explicit StateSlot(Kind kind) : m_kind(kind) {
        static char const* const NAMES[] = {"enable", "active", "invalid", "dynamic", "default"};
        // -1 means that no tag is set. "default" is the PRESET name.
        static int const TAGS[] = {1, 7, -1, 2, -1};
        setName(NAMES[kind]);
        if (TAGS[kind] != -1)
            setTag(TAGS[kind]);
        // ENABLE and ACTIVE are not bound here: ENABLE is bound in setup or realize, and ACTIVE
        // only in realize.
        if (kind == INVALID)
            bind(createBoolElement, kx::bool_id(kx::STD_INACTIVE));
        else if (kind == DYNAMIC)
            bind(createBoolElement, kx::bool_id(kx::STD_DYNAMIC));
        else if (kind == PRESET)
            bind(createBoolElement, kx::bool_id(kx::NS_STD | 0x0d));
    }

    // "enable": the first "id" child binds a plain bool element on its key.
    void setup(JSNode* node) {
        Slot::setup(node);
        if (m_kind != ENABLE)
            return;
        // Only the first "id" child binds; any later ones are ignored.
        for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next)
            if (child->key && keyIs(child->key, "id")) {
                bind(createBoolElement, kx::bool_id(readTypedKey(child)));
                break;
            }
    }

    void realize(SlotMaster* master) override {
        // ACTIVE is always bound to the inverted STD_DISABLED key, and ENABLE falls back to it
        // only when setup found no "id". A byte of 1 then reads as not disabled.
        if (m_kind == ACTIVE || (m_kind == ENABLE && !getField()))
            bind(createBoolInvElement, kx::bool_id(kx::STD_DISABLED));
        bool starts = m_kind == ENABLE || m_kind == ACTIVE;
        master->allocate(this, 1, starts, false);
        bool fixed = m_kind == INVALID || m_kind == DYNAMIC || m_kind == PRESET;
        // invalid, dynamic and preset pass true where SBool passes readOnly().
        master->addKey(this, fixed, false);
        CType* type = master->getCType();
        if (!type)
            return;
        // The numbers 10, 20 and 30 order the three colour slots. Dynamic adds no colour; instead,
        // the type's read-only condition holds while its byte is true.
        type->addFlagSlot(this);
        if (m_kind == PRESET)
            type->addColorSlot(10, this);
        else if (m_kind == INVALID)
            type->addColorSlot(20, this);
        else if (m_kind == ENABLE)
            type->addColorSlot(30, this);
        else if (m_kind == DYNAMIC)
            type->roCondition()->on(this, makeBoolPredicate(true));
    }

    // A one-byte member at the slot's offset, which the caller must destroy.
    member getMbr() override { return byteMember(offset()); }

    using Slot::createView;
    // Only "active" has a field: one that reads as being edited while the
    // object is inactive, so that the form does not reload it.
    IView* createView(void* record, bool) override {
        return m_kind == ACTIVE ? activeFlagView(static_cast<unsigned char*>(valueIn(record)))
                                : nullptr;
    }

    // No column: a filter entry of the state.
    void addColumn(ITablePane* pane) override {
        // Active has a null title, so it gets no filter entry.
        static char const* const TITLES[] = {"Enabled", nullptr, "Invalid", "Dynamic", "Default"};
        if (!TITLES[m_kind])
            return;
        SlotMember value(this);
        pane->addFilter(string(TITLES[m_kind]), boolFilterFactory(value.m, false));
    }

    void addFlags(vector<IFlag*>& flags, void* record) override {
        // The flags are placed by rules. Enable goes to the front unless a dynamic flag is already
        // first. Active always goes to the front. Invalid adds nothing when enabled or disabled is
        // first, and otherwise goes after a leading dynamic flag. Dynamic and default are added
        // only when set. For example, [dynamic] with invalid set becomes [dynamic, invalid].
        bool on = valueAt<unsigned char>(this, record) != 0;
        switch (m_kind) {
        case ENABLE: {
            // Each pair is made once, on the first call for that kind, and shared by every record.
            static FlagPair const pair = makePair(0, "enabled", 'X', "disabled");
            if (!firstIs(flags, "dynamic"))
                flags.insert(flags.begin(), on ? pair.on : pair.off);
            break;
        }
        case ACTIVE: {
            static FlagPair const pair = makePair(0, "active", 0, "inactive");
            flags.insert(flags.begin(), on ? pair.on : pair.off);
            break;
        }
        case INVALID: {
            static FlagPair const pair = makePair('I', "invalid", 0, "");
            if (firstIs(flags, "enabled") || firstIs(flags, "disabled"))
                break;
            unsigned int at = firstIs(flags, "dynamic") ? 1 : 0;
            flags.insert(flags.begin() + at, on ? pair.on : pair.off);
            break;
        }
        case DYNAMIC: {
            static FlagPair const pair = makePair('D', "dynamic", 0, "");
            if (on)
                flags.insert(flags.begin(), pair.on);
            break;
        }
        case PRESET: {
            static FlagPair const pair = makePair('*', "default", 0, "");
            if (on)
                flags.push_back(pair.on);
            break;
        }
        }
    }

    // A disabled object is grey over everything; an invalid one red over a
    // default one's blue.
    Color getColor(Color color, void* record) override {
        // Any other case returns the incoming colour unchanged, so the colour slots can be applied
        // one after another.
        bool on = valueAt<unsigned char>(this, record) != 0;
        if (m_kind == PRESET && on)
            return Color(0x40, 0x40, 0xc0);
        if (m_kind == INVALID && on)
            return Color(0xff, 0, 0);
        if (m_kind == ENABLE && !on)
            return Color(0x80, 0x80, 0x80);
        return color;
    }

    // Every kind starts at 1, including invalid, dynamic and default.
    void ctor(void* record) override { valueAt<unsigned char>(this, record) = 1; }
    void copy(void* record, void const* from) override {
        valueAt<unsigned char>(this, record) = valueAt<unsigned char>(this, from);
    }

private:
    // Adapts a two-argument element factory to bindByte's one-argument maker.
    template <class Key> void bind(IField* (*make)(member const&, Key), Key key) {
        bindByte(this, [make, key](member const& m) { return make(m, key); });
    }

    Kind m_kind;
};

// The object's comment: a text in the standard description key, with no
// view, column or flag.
class CommentSlot : public Slot {
public:
    // Bound at construction to the string element of STD_DESCR, over a value-only member.
    CommentSlot() {
        setTag(4);
        ValueMember value(mbr_type_string());
        field(slotField(this, createStringElement(value.m, kx::STD_DESCR)));
    }
    void realize(SlotMaster* master) override {
        // The value is a whole string in the record: ctor placement-constructs it and dtor
        // destroys it.
        master->allocate(this, sizeof(string), true, true);
        master->addKey(this, false, false);
    }
    member getMbr() override {
        member m;
        init(m, offset(), mbr_type_string());
        return m;
    }
    void ctor(void* record) override { new (valueIn(record)) string(); }
    void dtor(void* record) override { text(record).~string(); }
    unsigned long long heldBytes(void* record) override { return ::heldBytes(text(record)); }
    void copy(void* record, void const* from) override {
        // Self-assignment is skipped when the record is copied onto itself.
        if (record != from)
            text(record) = text(const_cast<void*>(from));
    }
    string toString(void* record) override { return text(record); }

private:
    string& text(void* record) { return *static_cast<string*>(valueIn(record)); }
};

} // namespace

// --- SBool ---

SBool::SBool() : m_def(0) {}

// The switch compares only the lead word of each key, which is why SFlag checks "nofilter" in
// full.
void SBool::setup(JSNode* node) {
    ATextSlot::setup(node);
    unsigned int bit = NO_BIT;
    bool inv = false, opt = false;
    JSNode* idNode = nullptr;
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        switch (leadWord(key)) {
        case keyWord("bit"):
            bit = child->getU32(NO_BIT);
            break;
        case keyWord("def"):
            m_def = child->getU32(0) != 0 ? 1 : 0;
            break;
        case keyWord("id"):
            idNode = child;
            break;
        case keyWord("inv"):
            inv = child->getU32(0) != 0;
            break;
        case keyWord("opt"):
            opt = child->getU32(0) != 0;
            break;
        default:
            break;
        }
    }
    // With a u32 key: no bit binds the whole value, a bit with inv binds the inverted bit, and a
    // bit alone binds that bit; inv without a bit is ignored. With a bool key, inv wins over opt.
    // With no id, or another key type, the slot stays unbound.
    unsigned int key = readTypedKey(idNode);
    if (isTypedKey(idNode, KEY_U32)) {
        if (bit == NO_BIT)
            id(kx::u32_id(key));
        else if (inv)
            idInv(kx::u32_id(key), bit);
        else
            id(kx::u32_id(key), bit);
    } else if (isTypedKey(idNode, KEY_BOOL)) {
        if (inv)
            idInv(kx::bool_id(key));
        else if (opt)
            optID(kx::bool_id(key));
        else
            id(kx::bool_id(key));
    }
}

void SBool::realize(SlotMaster* master) {
    master->allocate(this, 1, m_def != 0, false);
    master->addKey(this, readOnly(), optional());
}

member SBool::getMbr() {
    return byteMember(offset());
}

IConvertor* SBool::createConvertor() {
    return yesNoConvertor();
}

IFilterFactory* SBool::createFilterFor(IEnum*) {
    SlotMember value(this);
    return boolFilterFactory(value.m, false);
}

IView* SBool::createView(void* record, bool ro) {
    unsigned char* value = static_cast<unsigned char*>(valueIn(record));
    // A non-public bool is kept out of sight through a hidden view, whatever ro says.
    if (hasFlag(SLOT_NONPUBLIC))
        return hiddenValueView(value);
    return fieldCheckBoxView(getTitle(), value, readOnly() || ro);
}

void SBool::ctor(void* record) {
    valueAt<unsigned char>(this, record) = m_def;
}

void SBool::copy(void* record, void const* from) {
    valueAt<unsigned char>(this, record) = valueAt<unsigned char>(this, from);
}

SBool& SBool::id(kx::bool_id key) {
    bindByte(this, [key](member const& m) { return createBoolElement(m, key); });
    return *this;
}
SBool& SBool::id(kx::u32_id key) {
    bindByte(this, [key](member const& m) { return createBoolElement(m, key); });
    return *this;
}
SBool& SBool::id(kx::u32_id key, unsigned int bit) {
    bindByte(this, [key, bit](member const& m) { return createBoolElement(m, key, bit); });
    return *this;
}
SBool& SBool::idInv(kx::bool_id key) {
    bindByte(this, [key](member const& m) { return createBoolInvElement(m, key); });
    return *this;
}
SBool& SBool::idInv(kx::u32_id key, unsigned int bit) {
    bindByte(this, [key, bit](member const& m) { return createBoolInvElement(m, key, bit); });
    return *this;
}
SBool& SBool::optID(kx::bool_id key) {
    bindByte(this, [key](member const& m) { return createOptBoolElement(m, key); });
    return *this;
}

// --- STristate ---

void STristate::realize(SlotMaster* master) {
    // Eight bytes: a u32 choice at the offset and a mark byte right after it, as createView lays
    // them out.
    master->allocate(this, 8, false, false);
    master->addKey(this, readOnly(), optional());
}

member STristate::getMbr() {
    member m;
    init(m, offset(), mbr_type_generic(8));
    return m;
}

IConvertor* STristate::createConvertor() {
    if (!values())
        return nullptr;
    // Without a value list the tristate has no convertor, so it has no text.
    return tristateConvertor(enumConvertor(values()->getEnum(), 0, false));
}

IFilterFactory* STristate::createFilterFor(IEnum* names) {
    member value;
    // The filter member covers only the four-byte choice, not the mark byte.
    init(value, offset(), mbr_type_generic(sizeof(unsigned int)));
    IFilterFactory* made = names ? enumFilterFactory(value, names) : nullptr;
    destroy(value);
    return made;
}

IView* STristate::createView(void* record, bool ro) {
    if (hasFlag(SLOT_NONPUBLIC) || !values())
        return nullptr;
    if (readOnly() || ro)
        return ATextSlot::createView(record, true);
    unsigned int* value = static_cast<unsigned int*>(valueIn(record));
    // The mark byte sits four bytes after the choice, at value + 1 as a u32 pointer.
    unsigned char* mark = reinterpret_cast<unsigned char*>(value + 1);
    IView* choice = fieldEnumView(string(), value, values()->getEnum(), true, false);
    return fieldNotToggleView(mark, choice);
}

void STristate::copy(void* record, void const* from) {
    // Five bytes are copied: the choice and its mark. The rest of the eight is left alone.
    memcpy(valueIn(record), static_cast<unsigned char const*>(from) + offset(), 5);
}

// --- SFlag ---

SFlag::SFlag()
    : m_on(nullptr), m_off(nullptr), m_band(0), m_letter(' '), m_def(0), m_noFilter(false) {}

SFlag::~SFlag() {
    if (m_on)
        m_on->release();
    if (m_off)
        m_off->release();
}

// "hint" takes the first character of its string. "val" is the bit used with a u32 key, and "inv"
// matters only with a bool key.
void SFlag::setup(JSNode* node) {
    Slot::setup(node);
    bool inv = false;
    unsigned int val = 0;
    JSNode* idNode = nullptr;
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        switch (leadWord(key)) {
        case keyWord("band"):
            m_band = static_cast<int>(child->getU32(0));
            break;
        case keyWord("hint"):
            if (child->type == JSNode::STRING)
                m_letter = child->value.text[0];
            break;
        case keyWord("id"):
            idNode = child;
            break;
        case keyWord("inv"):
            inv = child->getU32(0) != 0;
            break;
        case keyWord("nofi"):
            if (keyIs(key, "nofilter"))
                m_noFilter = child->getU32(0) != 0;
            break;
        case keyWord("val"):
            val = child->getU32(0);
            break;
        default:
            break;
        }
    }
    unsigned int key = readTypedKey(idNode);
    if (isTypedKey(idNode, KEY_BOOL))
        inv ? idInv(kx::bool_id(key)) : id(kx::bool_id(key));
    else if (isTypedKey(idNode, KEY_U32))
        id(kx::u32_id(key), val);
}

void SFlag::realize(SlotMaster* master) {
    master->allocate(this, 1, false, false);
    master->addKey(this, true, true);
    // The flags are made once, so a second realize keeps the first ones. Only unbanded flags get a
    // grey off flag.
    if (!m_on) {
        // The description is the slot's name, and m_band becomes the flag's value, which hasBand
        // compares.
        m_on = fieldFlag(m_letter, string(nameOf(this)), Color(0, 0, 0), m_band);
        m_on->addRef();
        if (m_band == 0) {
            m_off = fieldFlag(0, string(nameOf(this)), Color(0xb4, 0xb4, 0xb4), 0);
            m_off->addRef();
        }
    }
    if (CType* type = master->getCType())
        type->addFlagSlot(this);
}

member SFlag::getMbr() {
    return byteMember(offset());
}

void SFlag::addColumn(ITablePane* pane) {
    if (m_noFilter)
        return;
    SlotMember value(this);
    // The second argument is true when the default is set, matching the default that ctor writes.
    pane->addFilter(capitalised(name()), boolFilterFactory(value.m, m_def != 0));
}

void SFlag::addFlags(vector<IFlag*>& flags, void* record) {
    if (!m_on)
        return;
    // Unbanded flags always add one flag, on or grey off. A banded flag is added only when its
    // value differs from the default and no flag of its band is on the row yet. With two band-3
    // flags both set, only the first is added.
    bool atDefault = valueAt<unsigned char>(this, record) == m_def;
    if (m_band == 0) {
        flags.push_back(atDefault ? m_off : m_on);
        return;
    }
    if (!atDefault && !hasBand(flags, m_band))
        flags.push_back(m_on);
}

void SFlag::ctor(void* record) {
    valueAt<unsigned char>(this, record) = m_def;
}

void SFlag::copy(void* record, void const* from) {
    valueAt<unsigned char>(this, record) = valueAt<unsigned char>(this, from);
}

SFlag& SFlag::id(kx::bool_id key) {
    bindByte(this, [key](member const& m) { return createBoolElement(m, key); });
    return *this;
}
SFlag& SFlag::idInv(kx::bool_id key) {
    bindByte(this, [key](member const& m) { return createBoolInvElement(m, key); });
    return *this;
}
SFlag& SFlag::id(kx::u32_id key, unsigned int bit) {
    bindByte(this, [key, bit](member const& m) { return createFlagElement(m, key, bit); });
    return *this;
}

// --- SNumFlag ---

SNumFlag::SNumFlag() : m_band(0), m_def(0) {
    setReadOnly(true);
}

SNumFlag::~SNumFlag() {
    for (Entry& entry : m_entries)
        entry.flag->release();
}

void SNumFlag::setup(JSNode* node) {
    ASlot::setup(node);
    // Set again after ASlot::setup, so the slot is read-only whatever that setup leaves.
    setReadOnly(true);
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        switch (leadWord(key)) {
        case keyWord("band"):
            m_band = static_cast<int>(child->getU32(0));
            break;
        case keyWord("def"):
            m_def = child->getU32(0);
            break;
        case keyWord("id"):
            if (isTypedKey(child, KEY_U32))
                id(kx::u32_id(readTypedKey(child)));
            break;
        // An array numbers its entries 0, 1, 2 and so on, while an object's keys set the number.
        // An entry without a string name is skipped without advancing: [["a"], 7, ["b", "B"]]
        // gives a=0 and b=1 with letter B. A missing letter is 0.
        case keyWord("c"): {
            unsigned int running = 0;
            bool array = child->type == JSNode::ARRAY;
            if (!array && child->type != JSNode::OBJECT)
                break;
            for (JSNode* entry = child->firstChild(); entry; entry = entry->next) {
                // An object's keys are the values, read as decimal.
                if (!array && entry->key)
                    running = static_cast<unsigned int>(strtoul(entry->key, nullptr, 10));
                JSNode* first = entry->type == JSNode::ARRAY ? entry->firstChild() : nullptr;
                JSNode* second = first ? first->next : nullptr;
                if (!first || first->type != JSNode::STRING)
                    continue;
                char letter = second && second->type == JSNode::STRING ? second->value.text[0] : 0;
                add(running, first->value.text, letter);
                ++running;
            }
            break;
        }
        default:
            break;
        }
    }
}

void SNumFlag::realize(SlotMaster* master) {
    master->allocate(this, sizeof(unsigned int), m_def != 0, false);
    master->addKey(this, true, false);
    if (CType* type = master->getCType())
        type->addFlagSlot(this);
}

member SNumFlag::getMbr() {
    member m;
    init(m, offset(), mbr_type_generic(sizeof(unsigned int)));
    return m;
}

void SNumFlag::addColumn(ITablePane* pane) {
    // Each entry gets its own filter, titled with its capitalised name and matching that entry's
    // value.
    for (Entry const& entry : m_entries) {
        SlotMember value(this);
        pane->addFilter(capitalised(entry.flag->getDescription().c_str()),
                        flagFilterFactory(value.m, entry.value));
    }
}

void SNumFlag::addFlags(vector<IFlag*>& flags, void* record) {
    // A flag of the same band already present suppresses this slot. The first entry equal to the
    // value wins, and a value with no entry adds no flag.
    if (m_band != 0 && hasBand(flags, m_band))
        return;
    unsigned int number = valueAt<unsigned int>(this, record);
    for (Entry const& entry : m_entries)
        if (entry.value == number) {
            flags.push_back(entry.flag);
            return;
        }
}

void SNumFlag::ctor(void* record) {
    valueAt<unsigned int>(this, record) = m_def;
}

void SNumFlag::copy(void* record, void const* from) {
    // Four bytes are copied with memcpy, the whole u32 value.
    memcpy(valueIn(record), static_cast<unsigned char const*>(from) + offset(), 4);
}

SNumFlag& SNumFlag::id(kx::u32_id key) {
    ValueMember value(mbr_type_generic(sizeof(unsigned int)));
    field(slotField(this, createU32Element(value.m, key)));
    return *this;
}

SNumFlag& SNumFlag::add(unsigned int value, char const* name, char letter) {
    // Each entry's flag holds one reference, released in the destructor.
    IFlag* flag = fieldFlag(letter, string(name ? name : ""), Color(), 0);
    flag->addRef();
    m_entries.push_back(Entry{flag, value});
    return *this;
}

// --- builders and keywords ---

SBool* sbool(char const* name) {
    return named(new SBool, name);
}
STristate* stristate(char const* name) {
    return named(new STristate, name);
}
Slot* senable() {
    return new StateSlot(StateSlot::ENABLE);
}
Slot* sactive() {
    return new StateSlot(StateSlot::ACTIVE);
}
Slot* sinvalid() {
    return new StateSlot(StateSlot::INVALID);
}
Slot* sdynamic() {
    return new StateSlot(StateSlot::DYNAMIC);
}
Slot* spreset() {
    return new StateSlot(StateSlot::PRESET);
}
Slot* scomment() {
    return new CommentSlot;
}
SFlag* sflag(char const* name, char letter) {
    SFlag* flag = named(new SFlag, name);
    flag->setLetter(letter);
    return flag;
}
SNumFlag* snumflag() {
    return new SNumFlag;
}

Slot* boolFromNode(JSNode* node) {
    return fromNode(sbool(nullptr), node);
}
Slot* tristateFromNode(JSNode* node) {
    STristate* slot = stristate(nullptr);
    slot->setup(node);
    // setup runs directly, so the value list can be checked before the slot is handed out; a slot
    // without one is deleted here.
    if (!slot->values()) {
        // Its text and its editor both name the values: without them the
        // slot is left out.
        logStream << "tristate <" << nameOf(slot) << "> without values" << endl;
        DESCRIPTOR_ASSERT();
        delete slot;
        return nullptr;
    }
    return slot;
}
Slot* enableFromNode(JSNode* node) {
    StateSlot* slot = new StateSlot(StateSlot::ENABLE);
    // setup is called through StateSlot, so the "id" key is read for enable.
    slot->setup(node);
    return slot;
}
Slot* activeFromNode(JSNode* node) {
    return fromNode(static_cast<StateSlot*>(sactive()), node);
}
Slot* invalidFromNode(JSNode* node) {
    return fromNode(static_cast<StateSlot*>(sinvalid()), node);
}
Slot* dynamicFromNode(JSNode* node) {
    return fromNode(static_cast<StateSlot*>(sdynamic()), node);
}
Slot* presetFromNode(JSNode* node) {
    return fromNode(static_cast<StateSlot*>(spreset()), node);
}
Slot* commentFromNode(JSNode* node) {
    Slot* slot = scomment();
    // setup is called through a Slot pointer, so only the common keys are read.
    slot->setup(node);
    return slot;
}
Slot* flagFromNode(JSNode* node) {
    return fromNode(new SFlag, node);
}
Slot* numFlagFromNode(JSNode* node) {
    return fromNode(snumflag(), node);
}
