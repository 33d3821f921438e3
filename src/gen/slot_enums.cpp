// The enum and set slots: setup from descriptor nodes, the fallback slot,
// record values, bindings, convertors, filters, views and the selector row.
#include "gen/slot_enums.h"

#include "base/stream.h"
#include "data/field_kinds.h"
#include "data/login_info.h"
#include "data/packer.h"
#include "values/accessor.h"
#include "values/convertor.h"
#include "values/enum_convertors.h"
#include "values/filter.h"
#include "values/filter_factories.h"
#include "views/set_list_view.h"
#include "views/view.h"
#include "values/wrapper_convertors.h"
#include "gen/descriptor_error.h"
#include "gen/enum_holder.h"
#include "gen/field_factory.h"
#include "gen/hidden_value_view.h"
#include "gen/jsnode.h"
#include "gen/keyword.h"
#include "gen/slot_factory.h"
#include "gen/slot_binding.h"
#include "gen/slot_field.h"
#include "gen/typedkey.h"
#include "gen/views.h"
#include "objwin/object_pane.h"
#include "objwin/object_window.h"
#include "uik/enumeration.h"

#include <string.h>

namespace {

unsigned int const NONE = 0xFFFFFFFFu;
// Sets that are neither compact nor given columns show two.
unsigned int const DEFAULT_SET_COLUMNS = 2;

// Shows one bit of a set in a read-only box through the enumeration.
class EnumItemViewMaker : public IItemViewFactory {
public:
    explicit EnumItemViewMaker(IEnum* names) : m_names(names), m_buffer(0) {}
    IView* createItemView(void* element) override {
        return fieldTextBoxView(string(), element, enumConvertor(m_names, 0, false), 0, 0);
    }
    void* valueBuffer() override { return &m_buffer; }

private:
    Reference<IEnum> m_names;
    unsigned int m_buffer;
};

// Realizes the fallback slot for its defaults without giving it a place of
// its own: it shares the enum's value, and the enum carries the key.
class SharedValueMaster : public SlotMaster {
public:
    SharedValueMaster(SlotMaster* type, unsigned int offset)
        : m_type(type), m_offset(offset), m_size(0), m_destruct(false) {}
    // Outlives the fallback when that is dropped: the children it handed
    // over go after it.
    ~SharedValueMaster() override {
        for (Slot* child : m_children)
            delete child;
    }
    // The place is given here, before the fallback realizes its own
    // fallback: an enum's fallback may be an enum with one of its own, and
    // each level hands its place on to the next.
    void allocate(Slot* slot, unsigned int size, bool, bool destruct) override {
        // Every slot allocated through this master gets the enum's own offset, nested fallbacks
        // included, so all levels read and write the same four bytes.
        slot->setOffset(m_offset);
        m_size = size;
        m_destruct = destruct;
    }
    // The fallback can share a plain 4-byte number only, never a composite.
    bool fits() const {
        // A fallback asking for four bytes with no destructor and no children fits; one asking for
        // eight bytes, or one that needs destruction, does not.
        return m_size == sizeof(unsigned int) && !m_destruct && m_children.empty();
    }
    void addKey(Slot*, bool, bool) override {}
    // Held only to be freed: a fallback with children is dropped.
    void addChild(Slot*, Slot* child) override { m_children.push_back(child); }
    // Name lookups and the type go to the enclosing master, so the fallback resolves other slots
    // against the real type.
    Slot* slot(char const* name) override { return m_type->slot(name); }
    CType* getCType() override { return m_type->getCType(); }

private:
    SlotMaster* m_type;
    unsigned int m_offset;
    unsigned int m_size;
    bool m_destruct;
    vector<Slot*> m_children;
};

} // namespace

// --- SEnum ---

SEnum::SEnum()
    : m_def(0), m_hasDef(false), m_radio(false), m_compact(false), m_sortByValue(false),
      m_noAutoFix(false), m_selector(false), m_strict(false), m_other(nullptr) {}

SEnum::~SEnum() {
    delete m_other;
}

// A null node leaves only the text-slot setup; the loop does not run.
void SEnum::setup(JSNode* node) {
    ATextSlot::setup(node);
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        // The lead word picks the case and keyIs checks the full key, so a key that only shares
        // the first letters with "radio" is ignored.
        switch (leadWord(key)) {
        case keyWord("def"):
            // m_hasDef is set even for "def": 0, which stops ctor from deferring to the fallback's
            // default.
            m_def = child->getU32(0);
            m_hasDef = true;
            break;
        case keyWord("radi"):
            if (keyIs(key, "radio"))
                m_radio = child->getU32(0) != 0;
            break;
        case keyWord("comp"):
            if (keyIs(key, "compact"))
                m_compact = child->getU32(0) != 0;
            break;
        case keyWord("sort"):
            if (keyIs(key, "sortbyvalue"))
                m_sortByValue = child->getU32(0) != 0;
            break;
        case keyWord("noau"):
            if (keyIs(key, "noautofix"))
                m_noAutoFix = child->getU32(0) != 0;
            break;
        case keyWord("sele"):
            if (keyIs(key, "selector"))
                m_selector = child->getU32(0) != 0;
            break;
        case keyWord("stri"):
            if (keyIs(key, "strict"))
                m_strict = child->getU32(0) != 0;
            break;
        case keyWord("id"):
            // Only u32 and bool typed keys bind a value; an "id" of any other type leaves the slot
            // unbound.
            if (isTypedKey(child, KEY_U32))
                id(kx::u32_id(readTypedKey(child)));
            else if (isTypedKey(child, KEY_BOOL))
                id(kx::bool_id(readTypedKey(child)));
            break;
        case keyWord("c"):
            // A later "c" replaces an earlier one, and other deletes the one it replaces.
            other(readFirstChild(child));
            break;
        default:
            break;
        }
    }
}

void SEnum::other(Slot* slot) {
    // Returning here keeps other from deleting the slot it is being asked to keep.
    if (slot == m_other)
        return;
    delete m_other;
    m_other = slot;
}

void SEnum::realize(SlotMaster* master) {
    // The enum's four bytes are claimed and keyed first; the fallback is realized afterwards, into
    // the same place.
    master->allocate(this, sizeof(unsigned int), m_def != 0 || m_other, false);
    master->addKey(this, readOnly(), optional());
    // The fallback reads and writes the same value.
    if (m_other) {
        SharedValueMaster shared(master, offset());
        m_other->realize(&shared);
        // A fallback that is rejected is deleted through other(nullptr), and the enum stays
        // without one.
        if (!shared.fits()) {
            // Any other value would spill over the enum's four bytes.
            logStream << "senum(\"" << nameOf(this) << "\") fallback is not a number" << endl;
            DESCRIPTOR_ASSERT();
            other(nullptr);
            return;
        }
    }
}

void SEnum::dropCache() {
    ATextSlot::dropCache();
    if (m_other)
        m_other->dropCache();
}

member SEnum::getMbr() {
    member m;
    init(m, offset(), mbr_type_generic(sizeof(unsigned int)));
    return m;
}

IConvertor* SEnum::createConvertor() {
    // With a fallback, values are looked up in the enumeration first and otherwise go through the
    // fallback's convertor, wrapped with the fallback's postfix when it has one; a fallback with
    // no convertor gives no convertor at all.
    IEnum* names = values() ? values()->getEnum() : nullptr;
    if (m_other) {
        IConvertor* fallback = m_other->getConvertor();
        if (fallback && m_other->postfix())
            fallback = postfixConvertor(fallback, string(m_other->postfix()));
        return fallback ? enumOrValueConvertor(names, fallback) : nullptr;
    }
    return enumConvertor(names, m_def, m_sortByValue);
}

IFilterFactory* SEnum::createFilterFor(IEnum* names) {
    // The fallback's filter covers the values the enumeration lists and those outside it, so it
    // takes over.
    if (m_other)
        return m_other->createFilter(names);
    SlotMember value(this);
    return enumFilterFactory(value.m, names);
}

IView* SEnum::viewOver(IEnum* names, void* record, bool ro) {
    // A missing enumeration is only logged; a text view is still built below.
    if (!values())
        logStream << "senum(\"" << nameOf(this) << "\") does not have values" << endl;
    if (readOnly() || ro || !names)
        return ATextSlot::createView(record, ro);
    unsigned int* value = static_cast<unsigned int*>(valueIn(record));
    if (m_radio)
        return fieldRadioView(getTitle(), value, names, !m_compact);
    if (m_other) {
        IConvertor* fallback = m_other->getConvertor();
        // When the fallback has no convertor, the combo falls back to the enum's own convertor.
        IConvertor* conv = fallback ? enumOrValueConvertor(names, fallback) : getConvertor();
        return fieldComboView(getTitle(), value, conv, names, !m_sortByValue, 0, m_strict, true);
    }
    IView* view = fieldEnumView(getTitle(), value, names, !m_sortByValue, m_noAutoFix);
    // An optional enum wraps the selector so that it can also hold no value.
    return optional() ? optionalFieldView(getTitle(), value, getConvertor(), view) : view;
}

IView* SEnum::createView(void* record, bool ro) {
    return viewOver(values() ? values()->getEnum() : nullptr, record, ro);
}

IView* SEnum::createView(IObjectPane* pane, void* record, bool ro, Views& views) {
    if (hasFlag(SLOT_NONPUBLIC))
        return nullptr;
    // The enumeration may depend on the record and the pane; the reference releases it once the
    // view is built.
    Reference<IEnum> names(values() ? values()->getEnum(record, pane) : nullptr);
    IView* view = viewOver(names, record, ro);
    if (view)
        views.add(this, view);
    return view;
}

void SEnum::addView(IObjectPane* pane, void* record, bool ro, Views& views) {
    // 1006: the window interface of whatever window built on an object pane
    // holds the form.
    ObjectPaneWindow* window =
        m_selector ? static_cast<ObjectPaneWindow*>(pane->cast(ObjectWindow::ID)) : nullptr;
    if (!window) {
        ATextSlot::addView(pane, record, ro, views);
        return;
    }
    string postfixText = postfix() ? string(postfix()) : string();
    if (values()) {
        Reference<IEnum> names(values()->getEnum(record, pane));
        vector<unsigned int> listed;
        if (names)
            names->getValues(listed);
        // With no choice to make, the value is kept in a hidden view and the title shows text
        // only. For example, one listed value 7 named "A" with postfix "x" gives "A x"; no listed
        // value gives "unknown x".
        if (listed.size() <= 1) {
            string text("unknown");
            if (listed.size() == 1)
                names->getName(listed[0], &text);
            IView* hidden = hiddenValueView(valueIn(record));
            views.add(this, hidden);
            window->setTitleView(name(), hidden, text + " " + postfixText);
            return;
        }
    }
    if (IView* view = createView(pane, record, ro, views))
        window->setTitleView(name(), view, postfixText);
}

void SEnum::ctor(void* record) {
    // An enum with no "def" but a fallback lets the fallback write its own default into the shared
    // place; otherwise the value is m_def, which is 0 unless set.
    if (!m_hasDef && m_other) {
        m_other->ctor(record);
        return;
    }
    *static_cast<unsigned int*>(valueIn(record)) = m_def;
}

void SEnum::copy(void* record, void const* from) {
    // Copies only this slot's four bytes from the same offset in the source record.
    memcpy(valueIn(record), static_cast<unsigned char const*>(from) + offset(),
           sizeof(unsigned int));
}

template <class Key> SEnum& SEnum::bindValue(Key key) {
    ValueMember value(mbr_type_generic(sizeof(unsigned int)));
    field(slotField(this, createU32Element(value.m, key)));
    return *this;
}

SEnum& SEnum::id(kx::u32_id key) {
    return bindValue(key);
}

SEnum& SEnum::id(kx::bool_id key) {
    return bindValue(key);
}

// --- SSet ---

SSet::SSet() : m_columns(0), m_def(0), m_policyDef(false), m_band(false) {}

void SSet::setup(JSNode* node) {
    ATextSlot::setup(node);
    // "id" and "maskid" are collected and bound after the loop, so their order in the node does
    // not matter; the last "id" wins.
    JSNode* bits = nullptr;
    JSNode* mask = nullptr;
    bool compact = false;
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        switch (leadWord(key)) {
        case keyWord("id"):
            bits = child;
            break;
        case keyWord("mask"):
            if (keyIs(key, "maskid"))
                mask = child;
            break;
        case keyWord("comp"):
            if (keyIs(key, "compact") && child->getU32(0) != 0)
                compact = true;
            break;
        case keyWord("smal"):
            if (keyIs(key, "small") && child->getU32(0) != 0)
                compact = true;
            break;
        case keyWord("colu"):
            if (keyIs(key, "columns")) {
                m_columns = child->getU32(0);
                // The column count is capped at 512.
                if (m_columns > 512)
                    m_columns = 512;
            }
            break;
        case keyWord("def"):
            m_def = child->getU32(0);
            break;
        case keyWord("poli"):
            if (keyIs(key, "policydef"))
                m_policyDef = child->getU32(0) != 0;
            break;
        case keyWord("band"):
            // Unlike the other keys, this one is taken on its lead word alone, with no full-key
            // check.
            m_band = child->getU32(0) != 0;
            break;
        default:
            break;
        }
    }
    // A compact set given no "columns" keeps 0; any other set gets two.
    if (!compact && m_columns == 0)
        m_columns = DEFAULT_SET_COLUMNS;
    // A u32 key binds a bits/mask pair, with NONE as the mask key when "maskid" is missing or not
    // u32; a u32 array binds a set element; any other key type leaves the set unbound.
    if (isTypedKey(bits, KEY_U32))
        id(kx::u32_id(readTypedKey(bits)),
           kx::u32_id(isTypedKey(mask, KEY_U32) ? readTypedKey(mask) : NONE));
    else if (isTypedKey(bits, KEY_U32_ARRAY))
        id(kx::u32_array_id(readTypedKey(bits)));
}

void SSet::realize(SlotMaster* master) {
    // The value is a NumberPair: the bits first, then the mask.
    master->allocate(this, sizeof(NumberPair), m_def != 0 || m_policyDef, false);
    master->addKey(this, readOnly(), optional());
}

member SSet::getMbr() {
    return pairMember(offset());
}

IConvertor* SSet::createConvertor() {
    return values() ? setConvertor(values()->getEnum()) : nullptr;
}

IFilterFactory* SSet::createFilterFor(IEnum* names) {
    SlotMember value(this);
    return setFilterFactory(value.m, names);
}

IView* SSet::createView(IObjectPane* pane, void* record, bool ro, Views& views) {
    if (hasFlag(SLOT_NONPUBLIC) || !values())
        return nullptr;
    Reference<IEnum> names(values()->getEnum(record, pane));
    IView* view;
    // A read-only set lists each bit in its own text box through EnumItemViewMaker; an editable
    // one uses the small set view with the configured columns and band.
    if (readOnly() || ro)
        view = fieldSetListView(getTitle(), valueIn(record), bitsAccessor(),
                                new EnumItemViewMaker(names), NONE, 0, false);
    else
        view = fieldSmallSetView(getTitle(), static_cast<NumberPair*>(valueIn(record)), names,
                                 m_columns, m_band);
    if (view)
        views.add(this, view);
    return view;
}

void SSet::ctor(void* record) {
    NumberPair* value = static_cast<NumberPair*>(valueIn(record));
    value->first = m_policyDef ? getLogin()->getPolicy() : m_def;
    // The mask is the complement of the bits; for example, def 5 gives first 0x00000005 and second
    // 0xFFFFFFFA.
    value->second = ~value->first;
}

void SSet::copy(void* record, void const* from) {
    memcpy(valueIn(record), static_cast<unsigned char const*>(from) + offset(), sizeof(NumberPair));
}

SSet& SSet::id(kx::u32_id bits, kx::u32_id mask) {
    ValueMember value(mbr_type_NumberPair());
    // The pair element takes the bits key, the mask key and NONE in place of a bool key.
    field(slotField(this, createU32PairElement(value.m, bits, mask, kx::bool_id(NONE))));
    return *this;
}

SSet& SSet::id(kx::u32_array_id key) {
    ValueMember value(mbr_type_NumberPair());
    field(slotField(this, createU32SetElement(value.m, key)));
    return *this;
}

// --- builders and keywords ---

SEnum* senum(char const* name) {
    return named(new SEnum, name);
}

SSet* sset(char const* name) {
    return named(new SSet, name);
}

Slot* enumFromSlotNode(JSNode* node) {
    SEnum* slot = senum(nullptr);
    slot->setup(node);
    // A "c" that was present but left no fallback means the fallback node failed to make a slot.
    JSNode* c = node ? node->child("c") : nullptr;
    if (!slot->values())
        logStream << "senum(\"" << nameOf(slot) << "\") does not have values" << endl;
    else if (c && !slot->other())
        logStream << "senum(\"" << nameOf(slot) << "\") fallback makes no slot" << endl;
    else
        return slot;
    DESCRIPTOR_ASSERT();
    delete slot;
    return nullptr;
}

Slot* setFromNode(JSNode* node) {
    SSet* slot = sset(nullptr);
    slot->setup(node);
    // A set needs its enumeration: without one the slot is deleted and null is returned after the
    // descriptor error.
    if (slot->values())
        return slot;
    logStream << "ERROR: sset " << nameOf(slot) << " has no enum!" << endl;
    DESCRIPTOR_ASSERT();
    delete slot;
    return nullptr;
}
