// The multi-value slots: the base and generic list of records, the typed
// list kinds, the tuple of two lists, their bindings from descriptor nodes,
// the list editor's element holder and the nested-message list binder.
#include "gen/slot_multi.h"

#include "base/stream.h"
#include "data/held_bytes.h"
#include "data/field_kinds.h"
#include "data/packer.h"
#include "values/accessor.h"
#include "values/convertor.h"
#include "values/filter.h"
#include "values/filter_factories.h"
#include "views/set_list_view.h"
#include "values/wrapper_convertors.h"
#include "gen/descriptor_error.h"
#include "gen/field_factory.h"
#include "gen/jsnode.h"
#include "gen/keyword.h"
#include "gen/secret_log_keys.h"
#include "gen/slot_factory.h"
#include "gen/slot_field.h"
#include "gen/slot_unions.h"
#include "gen/typedkey.h"

#include <stddef.h>
#include <string.h>

#include <new>

namespace {

// The generic list's storage: a byte vector that only the accessor interprets, read through
// listIn.
typedef vector<unsigned char> ElementBytes;
// The storage of a number list; SMultiNumber keeps its optional state byte right after it.
typedef vector<unsigned int> Numbers;

// All ones stand for "no key", passed as the presence or mask key when there is none.
unsigned int const NO_KEY = 0xFFFFFFFFu;
// Read-only lists have no limits and no buttons.
unsigned int const NO_LIMIT_MIN = 0xFFFFFFFFu;
unsigned int const NO_LIMIT_MAX = 0;
// Where a tristate element keeps its negation byte.
unsigned int const NEGATION_BYTE = offsetof(TristateEntry, negated);
// Both tristate element kinds must keep the negation byte at this one offset, because
// showsNegation, elementFits and the item views all use NEGATION_BYTE.
static_assert(offsetof(FlaggedValue, flagged) == NEGATION_BYTE,
              "both tristate lists keep the negation byte in one place");
// The default-shown byte: the object's own list, or the device's default.
unsigned char const OWN_LIST = 1;
// Zero means no message has set the byte yet, and ListDefaultConvertor then shows nothing.
unsigned char const DEFAULT_LIST = 2;

// Valid only for slots whose storage AMulti::ctor built as ElementBytes.
ElementBytes& listIn(Slot* slot, void* record) {
    return *static_cast<ElementBytes*>(slot->valueIn(record));
}

// Builds a member at the slot's offset with the given type; the caller must destroy it.
member slotMember(Slot* slot, member_type* type) {
    member m;
    init(m, slot->offset(), type);
    return m;
}

// The list keys of a node, in node order: the last "id" and second key
// win; of "optid" and "opt" the later one sets the optional flag.
struct ListKeys {
    ListKeys()
        : id(nullptr), second(nullptr), presence(NO_KEY), optional(false), optGiven(false),
          defaultCount(0) {}
    // Keys are taken in node order, so a later key overrides an earlier one. Example: "optid" with
    // a bool key, then "opt": 0, keeps the presence key but ends with optional false. An "optid"
    // whose key is not a bool is ignored entirely.
    void read(JSNode* node, char const* secondName) {
        for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
            char const* key = child->key;
            if (!key)
                continue;
            if (keyIs(key, "id")) {
                id = child;
            } else if (secondName && keyIs(key, secondName)) {
                second = child;
            } else if (keyIs(key, "optid")) {
                if (isTypedKey(child, KEY_BOOL)) {
                    presence = readTypedKey(child);
                    optional = true;
                }
            } else if (keyIs(key, "opt")) {
                optGiven = true;
                optional = child->getU32(0) != 0;
            } else if (keyIs(key, "defsize")) {
                defaultCount = child->getU32(0);
            }
        }
    }
    // When "id" is missing or carries another key letter, the result is false and key is left
    // unchanged.
    bool idIs(char letter, unsigned int& key) const {
        if (!isTypedKey(id, letter))
            return false;
        key = readTypedKey(id);
        return true;
    }
    bool secondIs(char letter, unsigned int& key) const {
        if (!isTypedKey(second, letter))
            return false;
        key = readTypedKey(second);
        return true;
    }
    JSNode* id;
    JSNode* second;
    // NO_KEY unless a bool "optid" was read.
    unsigned int presence;
    bool optional;
    // Set only by an explicit "opt"; setupNumbers passes this instead of optional.
    bool optGiven;
    // The "defsize" count of elements a new number list starts with; 0 when the key is absent.
    unsigned int defaultCount;
};

// The text of the list behind a default-shown byte: nothing while the
// byte is 0, else the list's own text. The list lies back bytes before it.
class ListDefaultConvertor : public IConvertor {
public:
    // back is the byte distance from the list's value to the state byte: createView passes
    // opt.offset - offset(). For SMultiNumber that is sizeof(Numbers).
    ListDefaultConvertor(IConvertor* list, unsigned int back) : m_list(list), m_back(back) {}
    // The state byte gates the text, and the list's own convertor reads the value back bytes
    // earlier.
    string toString(void const* value) override {
        unsigned char const* state = static_cast<unsigned char const*>(value);
        if (!*state || !m_list)
            return string();
        return m_list->toString(state - m_back);
    }
    // Display only: parsing does nothing, no text is valid, and no two values sort apart.
    void fromString(void*, string const&) override {}
    bool isValid(string const&) override { return false; }
    bool hasValue(void const* value) override {
        return *static_cast<unsigned char const*>(value) != 0;
    }
    void setDefault(void*) override {}
    string describe() override { return m_list ? m_list->describe() : string(); }
    bool less(void const*, void const*) override { return false; }

private:
    Reference<IConvertor> m_list;
    unsigned int m_back;
};

// The field of a list that can show the device's default: reading and
// writing go to the list's field, and the byte after the list says
// whether the message carried the list (own) or not (default).
class DefaultFlagField : public IField {
public:
    DefaultFlagField(AMulti* slot, IField* inner) : m_slot(slot), m_inner(inner) {}
    // The state is set after the inner field has loaded: 1 when the message carried the list, 2
    // when it did not.
    void load(kx::message const& message, void* record) override {
        m_inner->load(message, record);
        if (unsigned char* state = stateIn(record))
            *state = m_inner->has(message) ? OWN_LIST : DEFAULT_LIST;
    }
    // Loading the defaults does not touch the state byte.
    void reserved(kx::message const& defaults, void* record) override {
        m_inner->reserved(defaults, record);
    }
    void save(kx::message& message, void const* record) override { m_inner->save(message, record); }
    bool has(kx::message const& message) override { return m_inner->has(message); }
    void unset(kx::message& message) override { m_inner->unset(message); }
    void set(void* record, void const* value) override { m_inner->set(record, value); }
    void get(void const* record, void* out) override { m_inner->get(record, out); }

private:
    // Null when the slot has no typed optional member (no "showdef"), so load leaves no state.
    unsigned char* stateIn(void* record) {
        member m = m_slot->getOptMbr();
        unsigned char* state = m.type ? static_cast<unsigned char*>(record) + m.offset : nullptr;
        destroy(m);
        return state;
    }
    AMulti* m_slot;
    Reference<IField> m_inner;
};

// Makes the view of one element of a list editor through the element slot,
// and keeps the list-shaped buffer the editor publishes its value in: made
// once with the list's own record constructor, destroyed only when made.
class MultiItemFactory : public IItemViewFactory {
public:
    // The item views borrow the element slot and the list; the factory deletes neither.
    MultiItemFactory(AMulti* list, Slot* element, bool readOnly)
        : m_list(list), m_element(element), m_readOnly(readOnly), m_made(false) {}
    ~MultiItemFactory() override {
        if (m_made)
            m_list->dtor(record());
    }
    // An element of a negation-marking list has its negated byte at NEGATION_BYTE. A read-only one
    // shows as text through the tristate convertor; an editable one wraps the element's own view
    // in a "not" toggle over that byte.
    IView* createItemView(void* element) override {
        if (!m_list->showsNegation())
            return m_element->createView(element, m_readOnly);
        unsigned char* negated = static_cast<unsigned char*>(element) + NEGATION_BYTE;
        if (m_readOnly) {
            IConvertor* inner = m_element->getConvertor();
            return inner ? fieldTextBoxView(string(), element, tristateConvertor(inner), 0, 0)
                         : nullptr;
        }
        IView* inner = m_element->createView(element, false);
        return inner ? fieldNotToggleView(negated, inner) : nullptr;
    }
    void* valueBuffer() override {
        // Storage is counted in 8-byte words so the record is aligned for any value. (extent + 8)
        // / 8 always leaves room: an extent of 20 gets 3 words (24 bytes), and an extent of 16
        // also gets 24 bytes.
        if (!m_made) {
            unsigned int extent = m_list->recordExtent();
            m_storage.assign((extent + sizeof(unsigned long long)) / sizeof(unsigned long long), 0);
            m_list->ctor(record());
            m_made = true;
        }
        // The same record and list are handed back on every later call.
        return m_list->valueIn(record());
    }

private:
    void* record() { return m_storage.data(); }

    AMulti* m_list;
    Slot* m_element;
    bool m_readOnly;
    bool m_made;
    vector<unsigned long long> m_storage;
};

} // namespace

// --- AMulti ---

AMulti::AMulti()
    : m_accessor(nullptr), m_element(nullptr), m_min(0), m_max(256), m_hideOnEmpty(false),
      m_showDefault(false), m_layout(nullptr), m_recordList(false), m_broken(false),
      m_marksNegation(false) {}

// A marked list shows negation only when the element's value ends at or before the negation byte;
// otherwise the two would overlap.
bool AMulti::showsNegation() const {
    return m_marksNegation && m_element &&
           m_element->offset() + m_element->valueSize() <= NEGATION_BYTE;
}

// The list owns its element slot and layout and holds one reference on its accessor.
AMulti::~AMulti() {
    if (m_accessor)
        m_accessor->release();
    delete m_element;
    delete m_layout;
}

// The base list has neither an element member nor a state byte; subclasses with such a place give
// a typed member.
member AMulti::elementMember() {
    member m;
    init(m);
    return m;
}

member AMulti::getOptMbr() {
    member m;
    init(m);
    return m;
}

// The new accessor gains its reference before the old one is released, so passing the current
// accessor again keeps it alive. Passing null drops the accessor.
void AMulti::accessor(IAccessor* accessor) {
    if (accessor)
        accessor->addRef();
    if (m_accessor)
        m_accessor->release();
    m_accessor = accessor;
}

// Setting the same slot again is a no-op; any other slot replaces and deletes the previous one.
void AMulti::element(Slot* slot) {
    if (slot == m_element)
        return;
    delete m_element;
    m_element = slot;
}

void AMulti::realize(SlotMaster* master) {
    // The place holds one ElementBytes, which ctor and dtor build and tear down.
    master->allocate(this, sizeof(ElementBytes), true, true);
    layOut(master);
}

// The order matters. The element's layout is needed before the record-list accessor can be made,
// and the fit check needs an accessor. The fit check is skipped for record-list accessors, which
// lay their elements out from the layout itself.
bool AMulti::layOut(SlotMaster* master, bool withKey) {
    if (withKey)
        master->addKey(this, readOnly(), optional());
    if (!m_element) {
        logStream << "multi <" << nameOf(this) << "> without element" << endl;
        DESCRIPTOR_ASSERT();
        return false;
    }
    // Only an element without a slot index gets a layout of its own, holding that element alone.
    if (!m_layout && m_element->index() == NO_SLOT_INDEX) {
        m_layout = new ElementLayout();
        m_layout->addMember(m_element);
    }
    if (!m_accessor)
        accessor(createAccessor());
    // The record-list fallback needs a bound field; lists without one end up without an accessor.
    if (!m_accessor && m_layout && getField()) {
        accessor(recordListAccessor(m_layout));
        m_recordList = true;
    }
    // A misfit does not fail layOut. m_broken instead makes createConvertor, createFilterFor and
    // createView give nothing.
    if (m_accessor && !m_recordList && !elementFits()) {
        logStream << "multi <" << nameOf(this) << "> element does not fit its list" << endl;
        DESCRIPTOR_ASSERT();
        m_broken = true;
    }
    if (m_accessor)
        return true;
    logStream << "multi <" << nameOf(this) << "> without accessor" << endl;
    DESCRIPTOR_ASSERT();
    return false;
}

bool AMulti::elementFits() {
    if (!m_layout)
        return false;
    // The accessor's element size is the room the values must fit into.
    unsigned int size = m_accessor->elementSize();
    // A list that marks negation keeps that byte itself, after the value:
    // an element value reaching it (a range in a tristate list) is refused,
    // unless it is a tristate whose own mark is that byte.
    if (m_marksNegation && size > NEGATION_BYTE && !marksWithList())
        size = NEGATION_BYTE;
    // For elements that own memory, the subclass names the one type the accessor reads and writes.
    member_type* managed = managedElementType();
    if (!managed) {
        // The values' own bytes, without the padding after the last one.
        unsigned int extent = 0;
        // Example: values at offset 0 (4 bytes) and offset 4 (2 bytes) reach 6 bytes, which fits
        // an element size of 8. Any value that needs destruction refuses the fit.
        for (Slot* value : m_layout->laidOut())
            if (value->offset() + value->valueSize() > extent)
                extent = value->offset() + value->valueSize();
        return m_layout->destructed().empty() && extent <= size;
    }
    // Elements that own memory are read and written by the accessor as
    // their own type: only one value of that very type fits.
    if (m_layout->laidOut().size() != 1)
        return false;
    // The single value must be of the managed type, start at offset 0 and fit the element size.
    Slot* value = m_layout->laidOut()[0];
    member m = value->getMbr();
    bool fits = m.type == managed && value->offset() == 0 && value->valueSize() <= size;
    destroy(m);
    return fits;
}

// True only for one value at offset 0 whose own negation mark is the shared negation byte.
bool AMulti::marksWithList() {
    vector<Slot*> const& values = m_layout->laidOut();
    return values.size() == 1 && values[0]->offset() == 0 &&
           values[0]->negationMark() == NEGATION_BYTE;
}

// The element and sub-slots are not slots of the type, so their caches are dropped from here.
void AMulti::dropCache() {
    Slot::dropCache();
    if (m_element)
        m_element->dropCache();
    for (Slot* slot : m_subSlots)
        slot->dropCache();
}

member AMulti::getMbr() {
    // The type sees the list as raw bytes, so no plain value is ever copied into it.
    return slotMember(this, mbr_type_Raw());
}

// The accessor is made on first use, as layOut would make it. The result is null when the list is
// broken, has no element, or the element has no convertor.
IConvertor* AMulti::createConvertor() {
    if (m_broken)
        return nullptr;
    if (!m_accessor)
        accessor(createAccessor());
    IConvertor* element = m_element ? m_element->getConvertor() : nullptr;
    if (!m_accessor || !element)
        return nullptr;
    if (showsNegation())
        element = tristateConvertor(element);
    return arrayConvertor(m_accessor, element, m_element->isOptional());
}

IFilterFactory* AMulti::createFilterFor(IEnum* names) {
    if (m_broken)
        return nullptr;
    if (!m_accessor)
        accessor(createAccessor());
    if (!m_accessor || !m_element)
        return nullptr;
    // The list filter is built from the element's filter; an element without a filter gives none
    // for the list.
    IFilterFactory* element = m_element->createFilter(names);
    if (!element)
        return nullptr;
    SlotMember value(this);
    return arrayFilterFactory(value.m, m_accessor, element);
}

// Hidden, element-less or broken lists get no view. The state byte and its convertor go to the
// view only with "showdef" and a typed optional member.
IView* AMulti::createView(void* record, bool ro) {
    if (hasFlag(SLOT_NONPUBLIC) || !m_element || m_broken)
        return nullptr;
    if (!m_accessor)
        accessor(createAccessor());
    if (!m_accessor)
        return nullptr;
    unsigned char* state = nullptr;
    IConvertor* defaults = nullptr;
    member opt = getOptMbr();
    if (m_showDefault && opt.type) {
        state = static_cast<unsigned char*>(record) + opt.offset;
        defaults = new ListDefaultConvertor(getConvertor(), opt.offset - offset());
    }
    destroy(opt);
    void* value = valueIn(record);
    // An editable list obeys "min" and "max" and always shows. A read-only one gets no limits and
    // hides when empty if "hideonempty" was set.
    bool editable = !readOnly() && !ro;
    IItemViewFactory* items = new MultiItemFactory(this, m_element, !editable);
    if (editable)
        return fieldMultiListView(getTitle(), value, m_accessor, items, m_min, m_max, false, state,
                                  defaults);
    return fieldMultiListView(getTitle(), value, m_accessor, items, NO_LIMIT_MIN, NO_LIMIT_MAX,
                              m_hideOnEmpty, state, defaults);
}

// Must run before any accessor use on the record, since listIn assumes a constructed vector.
void AMulti::ctor(void* record) {
    new (valueIn(record)) ElementBytes();
}

void AMulti::dtor(void* record) {
    ElementBytes& list = listIn(this, record);
    // The accessor clears first, so it can release whatever the elements own before the vector's
    // bytes go.
    if (m_accessor)
        m_accessor->clear(&list);
    list.~ElementBytes();
}

unsigned long long AMulti::heldBytes(void* record) {
    return ::heldBytes(listIn(this, record));
}

void AMulti::copy(void* record, void const* from) {
    if (!m_accessor)
        return;
    void* to = valueIn(record);
    void const* source = valueIn(const_cast<void*>(from));
    // Copying a list onto itself is skipped; clearing the target first would also empty the
    // source.
    if (to == source)
        return;
    m_accessor->clear(to);
    // Elements go one by one through a scratch element, so the accessor copies what each one owns.
    ScratchElement scratch(m_accessor);
    unsigned int n = m_accessor->count(source);
    for (unsigned int i = 0; i < n; ++i) {
        m_accessor->get(source, i, scratch.get());
        m_accessor->append(to, scratch.get());
    }
}

Slot* AMulti::lookupSlot(char const* name) {
    // Only the empty name is resolved, and it names the element; any other name, or null, gives
    // null.
    return name && name[0] == 0 ? m_element : nullptr;
}

bool AMulti::kindSecretWithin(unsigned int depth) {
    return m_element && m_element->secretWithin(depth + 1);
}

// Each nested message key of the list's field registers the element's secret keys one level
// deeper. A list without nested keys whose element carries a secret has its texts registered under
// the container.
void AMulti::registerKindSecrets(unsigned int container, unsigned int depth) {
    if (!m_element)
        return;
    vector<unsigned int> records;
    nestedMessageKeys(getField(), records);
    for (unsigned int key : records)
        m_element->registerLogSecrets(key, depth + 1);
    if (records.empty() && m_element->carriesSecret())
        registerSecretTexts(getField(), container);
}

AMulti& AMulti::id(kx::message_array_id key) {
    // A required nested list: no presence key, not optional.
    field(createNestedListBinder(this, key, kx::bool_id(NO_KEY), false));
    return *this;
}

AMulti& AMulti::id(kx::message_array_id key, kx::bool_id presence) {
    // With a presence key the list is optional; save then writes that bool as "not empty".
    field(createNestedListBinder(this, key, presence, true));
    return *this;
}

AMulti& AMulti::optID(kx::message_array_id key) {
    // An optional list without presence key is unset when empty and cleared when absent.
    field(createNestedListBinder(this, key, kx::bool_id(NO_KEY), true));
    return *this;
}

void AMulti::setup(JSNode* node) {
    ATextSlot::setup(node);
    JSNode* list = nullptr;
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        // The switch sorts keys by their lead word; keyIs then checks the full key for
        // "hideonempty" and "showdef".
        switch (leadWord(key)) {
        case keyWord("min"):
            m_min = child->getU32(0);
            break;
        case keyWord("max"):
            // "max" falls back to 256 when its value is not a number.
            m_max = child->getU32(256);
            break;
        case keyWord("hide"):
            if (keyIs(key, "hideonempty"))
                m_hideOnEmpty = child->getU32(0) != 0;
            break;
        case keyWord("show"):
            if (keyIs(key, "showdef"))
                m_showDefault = child->getU32(0) != 0;
            break;
        case keyWord("c"):
            list = child;
            break;
        default:
            break;
        }
    }
    // An element set by a builder wins. Otherwise the first child of the last "c" key becomes the
    // element.
    if (m_element || !list)
        return;
    m_element = readFirstChild(list);
    if (!m_element)
        logStream << "multi <" << nameOf(this) << "> without element" << endl;
}

// --- SMultiNumber ---

SMultiNumber::SMultiNumber() : m_defaultCount(0) {}

void SMultiNumber::realize(SlotMaster* master) {
    // The extra byte after the numbers is the state that getOptMbr and DefaultFlagField use.
    unsigned int size = sizeof(Numbers) + (showDefault() ? 1 : 0);
    master->allocate(this, size, true, true);
    layOut(master);
}

IAccessor* SMultiNumber::createAccessor() {
    // New elements start as the element slot's constructed value.
    return arrayAccessor(elementDefault());
}

member SMultiNumber::elementMember() {
    member m;
    init(m, 8, mbr_type_generic(1));
    return m;
}

member SMultiNumber::getMbr() {
    return slotMember(this, mbr_type_Array());
}

// The state byte lies right after the Numbers vector and exists only with "showdef".
member SMultiNumber::getOptMbr() {
    member m;
    if (showDefault())
        init(m, offset() + sizeof(Numbers), mbr_type_generic(1));
    else
        init(m);
    return m;
}

// The element is built in a 64-byte zeroed scratch, and 4 bytes are read at its offset. No
// element, a broken list or an element that does not fit gives 0; for example, offset 62 with a
// 4-byte value exceeds 64.
unsigned int SMultiNumber::elementDefault() {
    Slot* e = element();
    unsigned long long scratch[8] = {0};
    if (!e || broken() || e->offset() + sizeof(unsigned int) > sizeof(scratch) ||
        e->offset() + e->valueSize() > sizeof(scratch))
        return 0;
    e->ctor(scratch);
    unsigned int value;
    memcpy(&value, reinterpret_cast<unsigned char*>(scratch) + e->offset(), sizeof(value));
    e->dtor(scratch);
    return value;
}

void SMultiNumber::ctor(void* record) {
    Numbers* list = new (valueIn(record)) Numbers();
    // "defsize" elements, each set to the element's default.
    if (m_defaultCount)
        list->assign(m_defaultCount, elementDefault());
}

void SMultiNumber::dtor(void* record) {
    valueAt<Numbers>(this, record).~Numbers();
}

unsigned long long SMultiNumber::heldBytes(void* record) {
    return ::heldBytes(valueAt<Numbers>(this, record));
}

void SMultiNumber::copy(void* record, void const* from) {
    Numbers const& source = valueAt<Numbers>(this, from);
    Numbers& target = valueAt<Numbers>(this, record);
    if (&source != &target)
        target = source;
}

// With "showdef" the field is wrapped so that loading also sets the state byte.
void SMultiNumber::bindNumbers(unsigned int key, unsigned int presence, bool optional) {
    ValueMember value(mbr_type_Array());
    IField* made = slotField(this, createU32ArrayElement(value.m, kx::u32_array_id(key),
                                                         kx::bool_id(presence), optional));
    field(showDefault() ? new DefaultFlagField(this, made) : made);
}

SMultiNumber& SMultiNumber::id(kx::u32_array_id key) {
    bindNumbers(key, NO_KEY, false);
    return *this;
}

SMultiNumber& SMultiNumber::optID(kx::u32_array_id key) {
    bindNumbers(key, NO_KEY, true);
    return *this;
}

SMultiNumber& SMultiNumber::optID(kx::bool_id presence, kx::u32_array_id key) {
    bindNumbers(key, presence, false);
    return *this;
}

// A bool array is bound directly, without DefaultFlagField.
SMultiNumber& SMultiNumber::id(kx::bool_array_id key) {
    ValueMember value(mbr_type_Array());
    field(slotField(this, createBoolArrayElement(value.m, key)));
    return *this;
}

// The common keys, and the element, are read first. Binding uses "opt" as given, and the result is
// false when "id" is neither a u32 array nor a bool array.
bool SMultiNumber::setupNumbers(JSNode* node) {
    setup(node);
    ListKeys keys;
    keys.read(node, nullptr);
    m_defaultCount = keys.defaultCount;
    unsigned int key;
    if (keys.idIs(KEY_U32_ARRAY, key))
        bindNumbers(key, keys.presence, keys.optGiven);
    else if (keys.idIs(KEY_BOOL_ARRAY, key))
        id(kx::bool_array_id(key));
    else
        return false;
    return true;
}

// --- SMultiIPAddress ---

SMultiIPAddress& SMultiIPAddress::id(kx::be32_array_id key) {
    ValueMember value(mbr_type_Array());
    // The addresses are bound as a plain u32 array, with no presence key and not optional.
    field(slotField(
        this, createU32ArrayElement(value.m, kx::u32_array_id(key), kx::bool_id(NO_KEY), false)));
    return *this;
}

// --- SMultiNumberRange, SMultiNetwork ---

void SMultiNumberRange::realize(SlotMaster* master) {
    master->allocate(this, sizeof(NumberRangeList), true, true);
    layOut(master);
}

member SMultiNumberRange::getMbr() {
    return slotMember(this, mbr_type_of<NumberRangeList>());
}

void SMultiNumberRange::ctor(void* record) {
    new (valueIn(record)) NumberRangeList();
}

void SMultiNumberRange::dtor(void* record) {
    valueAt<NumberRangeList>(this, record).~NumberRangeList();
}

unsigned long long SMultiNumberRange::heldBytes(void* record) {
    return ::heldBytes(valueAt<NumberRangeList>(this, record));
}

void SMultiNumberRange::copy(void* record, void const* from) {
    NumberRangeList const& source = valueAt<NumberRangeList>(this, from);
    NumberRangeList& target = valueAt<NumberRangeList>(this, record);
    if (&source != &target)
        target = source;
}

namespace {

// One u32 array holds the whole list.
void bindRangeArray(Slot* slot, unsigned int key) {
    ValueMember value(mbr_type_generic(sizeof(NumberRangeList)));
    slot->field(slotField(slot, createU32RangeArrayElement(value.m, kx::u32_array_id(key))));
}

// Two u32 arrays are paired element by element, optionally under a presence key.
void bindArrayPair(Slot* slot, unsigned int first, unsigned int second, unsigned int presence) {
    ValueMember value(mbr_type_generic(sizeof(NumberRangeList)));
    slot->field(slotField(slot, createU32ArrayPairElement(value.m, kx::u32_array_id(first),
                                                          kx::u32_array_id(second),
                                                          kx::bool_id(presence))));
}

} // namespace

SMultiNumberRange& SMultiNumberRange::id(kx::u32_array_id key) {
    bindRangeArray(this, key);
    return *this;
}

SMultiNumberRange& SMultiNumberRange::id(kx::u32_array_id low, kx::u32_array_id high) {
    bindArrayPair(this, low, high, NO_KEY);
    return *this;
}

SMultiNumberRange& SMultiNumberRange::optID(kx::bool_id presence, kx::u32_array_id low,
                                            kx::u32_array_id high) {
    bindArrayPair(this, low, high, presence);
    return *this;
}

SMultiNetwork& SMultiNetwork::id(kx::be32_array_id key) {
    bindRangeArray(this, key);
    return *this;
}

SMultiNetwork& SMultiNetwork::id(kx::be32_array_id address, kx::be32_array_id mask) {
    bindArrayPair(this, address, mask, NO_KEY);
    return *this;
}

SMultiNetwork& SMultiNetwork::optID(kx::bool_id presence, kx::be32_array_id address,
                                    kx::be32_array_id mask) {
    bindArrayPair(this, address, mask, presence);
    return *this;
}

// --- the one-value kinds ---

namespace {

// The member type of a list kind: its kind, never the plain type of its
// width (which a 64-bit number shares in the 32-bit program).
template <class V> member_type* listType() {
    return mbr_type_of<V>();
}
template <> member_type* listType<vector<string>>() {
    return mbr_type_StringArray();
}
template <> member_type* listType<vector<unsigned long long>>() {
    return mbr_type_BigArray();
}

} // namespace

template <class V> void SListOf<V>::realize(SlotMaster* master) {
    // An accessor set by a builder is kept; ownAccessor only fills in when there is none.
    master->allocate(this, sizeof(V), true, true);
    if (!accessor())
        accessor(ownAccessor());
    layOut(master);
}

template <class V> member SListOf<V>::getMbr() {
    return slotMember(this, listType<V>());
}

template <class V> void SListOf<V>::ctor(void* record) {
    new (valueIn(record)) V();
}

template <class V> void SListOf<V>::dtor(void* record) {
    valueAt<V>(this, record).~V();
}

template <class V> unsigned long long SListOf<V>::heldBytes(void* record) {
    return ::heldBytes(valueAt<V>(this, record));
}

template <class V> void SListOf<V>::copy(void* record, void const* from) {
    V const& source = valueAt<V>(this, from);
    V& target = valueAt<V>(this, record);
    if (&source != &target)
        target = source;
}

// The list kinds instantiated here; the SListOf members exist for these storage types.
template class SListOf<vector<IP6Address>>;
template class SListOf<vector<Network6>>;
template class SListOf<RawListPair>;
template class SListOf<vector<unsigned long long>>;
template class SListOf<NumberRangeList>;
template class SListOf<vector<string>>;
template class SListOf<vector<vector<unsigned char>>>;

IAccessor* SMultiIP6Address::ownAccessor() {
    return ipv6AddressAccessor();
}

SMultiIP6Address& SMultiIP6Address::id(kx::addr6_array_id key) {
    ValueMember value(mbr_type_generic(sizeof(vector<IP6Address>)));
    field(slotField(this, createAddr6ArrayElement(value.m, key)));
    return *this;
}

IAccessor* SMultiNetwork6::ownAccessor() {
    return ipv6NetworkAccessor();
}

SMultiNetwork6& SMultiNetwork6::id(kx::addr6_array_id address, kx::u32_array_id length) {
    // The same as optID without a presence key.
    return optID(kx::bool_id(NO_KEY), address, length);
}

SMultiNetwork6& SMultiNetwork6::optID(kx::bool_id presence, kx::addr6_array_id address,
                                      kx::u32_array_id length) {
    ValueMember value(mbr_type_generic(sizeof(vector<Network6>)));
    field(slotField(this, createAddr6ArrayPairElement(value.m, address, length, presence)));
    return *this;
}

IAccessor* SMultiMACNetwork::ownAccessor() {
    return macNetworkAccessor();
}

member_type* SMultiMACNetwork::managedElementType() {
    // elementFits then accepts only a single RawPair value at offset 0.
    return mbr_type_of<RawPair>();
}

SMultiMACNetwork& SMultiMACNetwork::id(kx::raw_array_id address, kx::raw_array_id mask) {
    return optID(kx::bool_id(NO_KEY), address, mask);
}

SMultiMACNetwork& SMultiMACNetwork::optID(kx::bool_id presence, kx::raw_array_id address,
                                          kx::raw_array_id mask) {
    ValueMember value(mbr_type_generic(sizeof(RawListPair)));
    field(slotField(this, createRawArrayPairElement(value.m, address, mask, presence)));
    return *this;
}

IAccessor* SMultiBigNumber::ownAccessor() {
    return bigNumberAccessor();
}

SMultiBigNumber& SMultiBigNumber::id(kx::u64_array_id key) {
    ValueMember value(mbr_type_BigArray());
    field(slotField(this, createU64ArrayElement(value.m, key)));
    return *this;
}

IAccessor* SMultiTristateArray::ownAccessor() {
    return rangePairAccessor();
}

SMultiTristateArray& SMultiTristateArray::id(kx::u32_array_id plain, kx::u32_array_id negated) {
    // The plain and negated arrays bound as a pair, with no presence key.
    bindArrayPair(this, plain, negated, NO_KEY);
    return *this;
}

IAccessor* SMultiString::ownAccessor() {
    return stringAccessor();
}

member_type* SMultiString::managedElementType() {
    return mbr_type_string();
}

namespace {

void bindStrings(Slot* slot, unsigned int key, unsigned int presence, bool optional) {
    ValueMember value(mbr_type_generic(sizeof(vector<string>)));
    slot->field(slotField(slot, createStringArrayElement(value.m, kx::string_array_id(key),
                                                         kx::bool_id(presence), optional)));
}

} // namespace

SMultiString& SMultiString::id(kx::string_array_id key) {
    bindStrings(this, key, NO_KEY, false);
    return *this;
}

SMultiString& SMultiString::optID(kx::bool_id presence, kx::string_array_id key) {
    bindStrings(this, key, presence, true);
    return *this;
}

SMultiString& SMultiString::optID(kx::string_array_id key) {
    bindStrings(this, key, NO_KEY, true);
    return *this;
}

IAccessor* SMultiRaw::ownAccessor() {
    return rawAccessor();
}

member_type* SMultiRaw::managedElementType() {
    return mbr_type_Raw();
}

SMultiRaw& SMultiRaw::id(kx::raw_array_id key) {
    ValueMember value(mbr_type_generic(sizeof(vector<vector<unsigned char>>)));
    field(slotField(this, createRawArrayElement(value.m, key)));
    return *this;
}

// --- SMultiTristate ---

SMultiTristate::SMultiTristate() {}

void SMultiTristate::realize(SlotMaster* master) {
    // A fixed pair of words rather than a vector; copy assigns it plainly.
    master->allocate(this, sizeof(NumberPair), false, false);
    layOut(master);
}

member SMultiTristate::getMbr() {
    return slotMember(this, mbr_type_NumberPair());
}

void SMultiTristate::copy(void* record, void const* from) {
    valueAt<NumberPair>(this, record) = valueAt<NumberPair>(this, from);
}

namespace {

void bindWords(Slot* slot, unsigned int value, unsigned int mask, unsigned int presence) {
    ValueMember pair(mbr_type_NumberPair());
    slot->field(slotField(slot, createU32PairElement(pair.m, kx::u32_id(value), kx::u32_id(mask),
                                                     kx::bool_id(presence))));
}

} // namespace

SMultiTristate& SMultiTristate::id(kx::u32_id value) {
    // A value word alone: no mask and no presence key.
    bindWords(this, value, NO_KEY, NO_KEY);
    return *this;
}

SMultiTristate& SMultiTristate::id(kx::u32_id value, kx::u32_id mask) {
    bindWords(this, value, mask, NO_KEY);
    return *this;
}

SMultiTristate& SMultiTristate::optID(kx::bool_id presence, kx::u32_id value, kx::u32_id mask) {
    bindWords(this, value, mask, presence);
    return *this;
}

// --- SMultiTuple ---

SMultiTuple::SMultiTuple() : m_tuple(new STuple), m_handedOver(false) {
    // The tuple becomes the list's element, which AMulti then owns and deletes.
    m_tuple->setSeparate(true);
    m_tuple->borrowParts();
    element(m_tuple);
}

SMultiTuple::~SMultiTuple() {
    // Once realize has handed the lists to the master, the tuple no longer deletes them.
    if (!m_handedOver)
        for (AMulti* list : m_lists)
            delete list;
}

SMultiTuple& SMultiTuple::add(AMulti& list) {
    m_lists.push_back(&list);
    return *this;
}

SMultiTuple& SMultiTuple::sep(char const* text) {
    m_tuple->setSeparator(text);
    return *this;
}

void SMultiTuple::realize(SlotMaster* master) {
    // A tuple of any other count is dropped with an assertion: the lists stay owned here and never
    // join the type.
    if (m_lists.size() != 2) {
        logStream << "multi <" << nameOf(this) << "> tuple of " << m_lists.size() << " lists"
                  << endl;
        DESCRIPTOR_ASSERT();
        return;
    }
    m_handedOver = true;
    for (AMulti* list : m_lists)
        master->addChild(this, list);
}

bool SMultiTuple::kindSecretWithin(unsigned int depth) {
    for (AMulti* list : m_lists)
        if (list->secretWithin(depth + 1))
            return true;
    return AMulti::kindSecretWithin(depth);
}

void SMultiTuple::registerKindSecrets(unsigned int container, unsigned int depth) {
    for (AMulti* list : m_lists)
        list->registerLogSecrets(container, depth + 1);
}

// The lists share one record, so the tuple needs as much as the largest of them.
unsigned int SMultiTuple::recordExtent() {
    unsigned int extent = 0;
    for (AMulti* list : m_lists)
        if (list->recordExtent() > extent)
            extent = list->recordExtent();
    return extent;
}

// The tuple has no storage of its own; each list builds and destroys its own place.
void SMultiTuple::ctor(void* record) {
    for (AMulti* list : m_lists)
        list->ctor(record);
}

void SMultiTuple::dtor(void* record) {
    for (AMulti* list : m_lists)
        list->dtor(record);
}

unsigned long long SMultiTuple::heldBytes(void* record) {
    unsigned long long bytes = 0;
    for (AMulti* list : m_lists)
        bytes += list->heldBytes(record);
    return bytes;
}

void SMultiTuple::dropCache() {
    AMulti::dropCache();
    // Dropping the accessor makes the next createAccessor rebuild it from the lists' current
    // accessors.
    accessor(nullptr);
}

IAccessor* SMultiTuple::createAccessor() {
    // Only realized tuples (lists handed over) with two working lists get an accessor.
    if (m_lists.size() != 2 || !m_handedOver)
        return nullptr;
    AMulti* first = m_lists[0];
    AMulti* second = m_lists[1];
    IAccessor* firstAccessor = first->accessor();
    IAccessor* secondAccessor = second->accessor();
    if (!firstAccessor || !secondAccessor || !first->element() || !second->element() ||
        first->broken() || second->broken())
        return nullptr;
    // Element i is the pair of both lists' element i: the second part after
    // the first, where the second element's slot then reads it.
    unsigned int align = alignmentFor(secondAccessor->elementSize());
    // The second part starts at the first element's size rounded up to the second's alignment.
    // Example: a 6-byte first element with an alignment of 4 puts the second part at 8.
    unsigned int at = (firstAccessor->elementSize() + align - 1) / align * align;
    // The parts are added, and the second element shifted, only once. A rebuild after dropCache
    // must not shift the offset again.
    if (m_tuple->parts().empty()) {
        m_tuple->add(*first->element());
        m_tuple->add(*second->element());
        second->element()->setOffset(second->element()->offset() + at);
    }
    member secondPart, firstArray, secondArray;
    init(secondPart, at, nullptr);
    // Each list's array is located by its distance from the tuple's own offset.
    init(firstArray, first->offset() - offset(), nullptr);
    init(secondArray, second->offset() - offset(), nullptr);
    IAccessor* made =
        tupleAccessor(secondPart, firstAccessor, firstArray, secondAccessor, secondArray);
    destroy(secondPart);
    destroy(firstArray);
    destroy(secondArray);
    return made;
}

bool SMultiTuple::setupTuple(JSNode* node) {
    setup(node);
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        // "sep" counts only as a string. Each "c" key adds its lists; a child that is not a list
        // is deleted.
        if (keyIs(key, "sep") && child->type == JSNode::STRING) {
            sep(child->value.text);
        } else if (keyIs(key, "c")) {
            vector<Slot*> made;
            readChildList(child, made);
            for (Slot* slot : made) {
                if (AMulti* list = slot->asMulti())
                    add(*list);
                else
                    delete slot;
            }
        }
    }
    // True only for exactly two lists; multiTupleFromNode refuses any other count.
    return m_lists.size() == 2;
}

// --- builders ---

AMulti* smulti(char const* name) {
    return named(new AMulti, name);
}

SMultiNumber* smultiNumber(char const* name) {
    return named(new SMultiNumber, name);
}

SMultiIPAddress* smultiIPAddress(char const* name) {
    SMultiIPAddress* slot = named(new SMultiIPAddress, name);
    // Some builders set the accessor up front, and SListOf::realize then keeps it.
    slot->accessor(arrayAccessor(0));
    return slot;
}

SMultiNumberRange* smultiNumberRange(char const* name) {
    SMultiNumberRange* slot = named(new SMultiNumberRange, name);
    slot->accessor(pairAccessor());
    return slot;
}

SMultiNetwork* smultiNetwork(char const* name) {
    SMultiNetwork* slot = named(new SMultiNetwork, name);
    slot->accessor(pairAccessor());
    return slot;
}

SMultiIP6Address* smultiIP6Address(char const* name) {
    SMultiIP6Address* slot = named(new SMultiIP6Address, name);
    slot->accessor(ipv6AddressAccessor());
    return slot;
}

SMultiNetwork6* smultiNetwork6(char const* name) {
    SMultiNetwork6* slot = named(new SMultiNetwork6, name);
    slot->accessor(ipv6NetworkAccessor());
    return slot;
}

SMultiMACNetwork* smultiMACNetwork(char const* name) {
    SMultiMACNetwork* slot = named(new SMultiMACNetwork, name);
    slot->accessor(macNetworkAccessor());
    return slot;
}

SMultiBigNumber* smultiBigNumber(char const* name) {
    SMultiBigNumber* slot = named(new SMultiBigNumber, name);
    slot->accessor(bigNumberAccessor());
    return slot;
}

SMultiTristate* smultiBits(char const* name) {
    SMultiTristate* slot = named(new SMultiTristate, name);
    slot->accessor(bitsAccessor());
    return slot;
}

SMultiTristate* smultiTristate(char const* name) {
    SMultiTristate* slot = named(new SMultiTristate, name);
    slot->accessor(tristateAccessor());
    slot->marksNegation(true);
    return slot;
}

SMultiTristateArray* smultiTristateArray(char const* name) {
    return named(new SMultiTristateArray, name);
}

SMultiString* smultiString(char const* name) {
    return named(new SMultiString, name);
}

SMultiRaw* smultiRaw(char const* name) {
    return named(new SMultiRaw, name);
}

SMultiTuple* smultiTuple(char const* name) {
    return named(new SMultiTuple, name);
}

// --- keywords ---

namespace {

// The common keys and the element; null when the list has no element.
template <class S> S* withElement(S* slot, JSNode* node) {
    // On null the slot is already logged and deleted.
    slot->setup(node);
    if (!slot->element()) {
        refused(slot, "without element");
        return nullptr;
    }
    return slot;
}

// A kind of two keys where both are required: the first letter, the second
// key's name and letter; the binder gets both and the presence key.
template <class S>
Slot* twoKeys(S* slot, JSNode* node, char first, char const* secondName, char second,
              void (*bind)(S*, unsigned int, unsigned int, unsigned int)) {
    if (!withElement(slot, node))
        return nullptr;
    ListKeys keys;
    keys.read(node, secondName);
    unsigned int a, b;
    if (keys.idIs(first, a) && keys.secondIs(second, b))
        bind(slot, a, b, keys.presence);
    return slot;
}

// The kinds of one array key.
template <class S>
Slot* oneKey(S* slot, JSNode* node, char letter, void (*bind)(S*, unsigned int)) {
    if (!withElement(slot, node))
        return nullptr;
    ListKeys keys;
    keys.read(node, nullptr);
    unsigned int key;
    if (keys.idIs(letter, key))
        bind(slot, key);
    return slot;
}

// Two u32 lists: both keys as a pair, "id" alone as one array of pairs.
template <class S> Slot* rangeLists(S* slot, JSNode* node, char const* secondName) {
    if (!withElement(slot, node))
        return nullptr;
    slot->accessor(pairAccessor());
    ListKeys keys;
    keys.read(node, secondName);
    unsigned int a, b;
    if (keys.idIs(KEY_U32_ARRAY, a) && keys.secondIs(KEY_U32_ARRAY, b))
        bindArrayPair(slot, a, b, keys.presence);
    else if (keys.idIs(KEY_U32_ARRAY, a))
        bindRangeArray(slot, a);
    return slot;
}

Slot* wordPair(SMultiTristate* slot, JSNode* node, IAccessor* accessor, bool tristate) {
    // The accessor and negation marking are set before setup reads the node.
    slot->accessor(accessor);
    slot->marksNegation(tristate);
    if (!withElement(slot, node))
        return nullptr;
    ListKeys keys;
    keys.read(node, "maskid");
    unsigned int value, mask;
    if (keys.idIs(KEY_U32, value) && keys.secondIs(KEY_U32, mask))
        slot->optID(kx::bool_id(keys.presence), kx::u32_id(value), kx::u32_id(mask));
    else if (keys.idIs(KEY_U32, value))
        slot->id(kx::u32_id(value));
    return slot;
}

} // namespace

// Logs, asserts and deletes, and returns null so callers can return its result directly.
Slot* refused(Slot* slot, char const* why) {
    logStream << "multi <" << nameOf(slot) << "> " << why << endl;
    DESCRIPTOR_ASSERT();
    delete slot;
    return nullptr;
}

Slot* numberListFromNode(SMultiNumber* slot, JSNode* node, bool plainAddresses) {
    // The order of checks is: element, then "defsize" within MAX_DEFAULT_COUNT, then a bound id.
    // Each failure deletes the slot.
    slot->accessor(arrayAccessor(0));
    bool bound = slot->setupNumbers(node);
    if (!slot->element())
        return refused(slot, "without element");
    ListKeys keys;
    keys.read(node, nullptr);
    if (keys.defaultCount > MAX_DEFAULT_COUNT)
        return refused(slot, "defsize above 4096");
    if (!bound)
        return refused(slot, "without a U or B id");
    unsigned int key;
    // An address list stores its numbers plainly whatever "optid", "opt"
    // and "showdef" say.
    if (plainAddresses && keys.idIs(KEY_U32_ARRAY, key))
        slot->id(kx::u32_array_id(key));
    return slot;
}

Slot* multiFromNode(JSNode* node) {
    AMulti* slot = withElement(new AMulti, node);
    if (!slot)
        return nullptr;
    ListKeys keys;
    keys.read(node, nullptr);
    unsigned int key;
    // A generic list needs a message-array id; its presence and optional flag come from "optid"
    // and "opt".
    if (!keys.idIs(KEY_MESSAGE_ARRAY, key))
        return refused(slot, "without id");
    slot->field(createNestedListBinder(slot, kx::message_array_id(key), kx::bool_id(keys.presence),
                                       keys.optional));
    return slot;
}

Slot* multiNumberFromNode(JSNode* node) {
    return numberListFromNode(new SMultiNumber, node, false);
}

Slot* multiIPAddressFromNode(JSNode* node) {
    return numberListFromNode(new SMultiIPAddress, node, true);
}

Slot* multiNumberRangeFromNode(JSNode* node) {
    return rangeLists(new SMultiNumberRange, node, "id2");
}

Slot* multiNetworkFromNode(JSNode* node) {
    return rangeLists(new SMultiNetwork, node, "maskid");
}

Slot* multiIP6AddressFromNode(JSNode* node) {
    SMultiIP6Address* slot = new SMultiIP6Address;
    slot->accessor(ipv6AddressAccessor());
    return oneKey<SMultiIP6Address>(
        slot, node, KEY_ADDR6_ARRAY,
        [](SMultiIP6Address* s, unsigned int key) { s->id(kx::addr6_array_id(key)); });
}

Slot* multiNetwork6FromNode(JSNode* node) {
    SMultiNetwork6* slot = new SMultiNetwork6;
    slot->accessor(ipv6NetworkAccessor());
    return twoKeys<SMultiNetwork6>(
        slot, node, KEY_ADDR6_ARRAY, "maskid", KEY_U32_ARRAY,
        [](SMultiNetwork6* s, unsigned int a, unsigned int b, unsigned int presence) {
            s->optID(kx::bool_id(presence), kx::addr6_array_id(a), kx::u32_array_id(b));
        });
}

Slot* multiMACNetworkFromNode(JSNode* node) {
    SMultiMACNetwork* slot = new SMultiMACNetwork;
    slot->accessor(macNetworkAccessor());
    return twoKeys<SMultiMACNetwork>(
        slot, node, KEY_RAW_ARRAY, "maskid", KEY_RAW_ARRAY,
        [](SMultiMACNetwork* s, unsigned int a, unsigned int b, unsigned int presence) {
            s->optID(kx::bool_id(presence), kx::raw_array_id(a), kx::raw_array_id(b));
        });
}

Slot* multiBigNumberFromNode(JSNode* node) {
    SMultiBigNumber* slot = new SMultiBigNumber;
    slot->accessor(bigNumberAccessor());
    return oneKey<SMultiBigNumber>(
        slot, node, KEY_U64_ARRAY,
        [](SMultiBigNumber* s, unsigned int key) { s->id(kx::u64_array_id(key)); });
}

Slot* multiBitsFromNode(JSNode* node) {
    return wordPair(new SMultiTristate, node, bitsAccessor(), false);
}

Slot* multiTristateFromNode(JSNode* node) {
    return wordPair(new SMultiTristate, node, tristateAccessor(), true);
}

Slot* multiTristateArrayFromNode(JSNode* node) {
    return twoKeys<SMultiTristateArray>(
        new SMultiTristateArray, node, KEY_U32_ARRAY, "oid", KEY_U32_ARRAY,
        [](SMultiTristateArray* s, unsigned int a, unsigned int b, unsigned int) {
            s->id(kx::u32_array_id(a), kx::u32_array_id(b));
        });
}

Slot* multiStringFromNode(JSNode* node) {
    SMultiString* slot = withElement(new SMultiString, node);
    if (!slot)
        return nullptr;
    ListKeys keys;
    keys.read(node, nullptr);
    unsigned int key;
    if (keys.idIs(KEY_STRING_ARRAY, key))
        bindStrings(slot, key, keys.presence, keys.optional);
    return slot;
}

Slot* multiRawFromNode(JSNode* node) {
    return oneKey<SMultiRaw>(new SMultiRaw, node, KEY_RAW_ARRAY,
                             [](SMultiRaw* s, unsigned int key) { s->id(kx::raw_array_id(key)); });
}

Slot* multiTupleFromNode(JSNode* node) {
    SMultiTuple* slot = new SMultiTuple;
    if (!slot->setupTuple(node))
        return refused(slot, "tuple without two lists");
    return slot;
}

// --- the nested-message list binder ---

namespace {

class NestedListBinder : public IField {
public:
    NestedListBinder(AMulti* slot, kx::message_array_id key, kx::bool_id presence, bool optional)
        : m_slot(slot), m_key(key), m_presence(presence), m_optional(optional) {}

    // An absent array clears the list only as clearsWhenAbsent allows; otherwise the list is kept.
    // A present array replaces the list: each element is decoded, and its keyed members load into
    // a scratch element before it is appended.
    void load(kx::message const& message, void* record) override {
        IAccessor* accessor = m_slot->accessor();
        ElementBytes& list = listIn(m_slot, record);
        if (!message.hasArray(m_key)) {
            if (accessor && clearsWhenAbsent(message))
                accessor->clear(&list);
            return;
        }
        if (!accessor)
            return;
        accessor->clear(&list);
        for (vector<unsigned char> const& bytes : message.getMessageArrayRef(m_key)) {
            kx::message element(bytes);
            ScratchElement scratch(accessor);
            for (Slot* member : keyedMembers())
                if (IField* field = member->getField())
                    field->load(element, scratch.get());
            accessor->append(&list, scratch.get());
        }
    }

    // The array is rebuilt from scratch, and read-only members are left out of each element. An
    // optional list then either drops its key when empty, or sets its presence bool to "not
    // empty".
    void save(kx::message& message, void const* record) override {
        IAccessor* accessor = m_slot->accessor();
        ElementBytes const& list = listIn(m_slot, const_cast<void*>(record));
        vector<vector<unsigned char>>& array = message.editMessageArray(m_key);
        array.clear();
        unsigned int n = accessor ? accessor->count(&list) : 0;
        for (unsigned int i = 0; i < n; ++i) {
            ScratchElement scratch(accessor);
            accessor->get(&list, i, scratch.get());
            kx::message element;
            for (Slot* member : keyedMembers())
                if (IField* field = member->getField())
                    if (!member->isReadOnly())
                        field->save(element, scratch.get());
            vector<unsigned char> bytes;
            element.flatten(bytes);
            array.push_back(bytes);
        }
        if (!m_optional)
            return;
        if (isNoKey(m_presence)) {
            if (n == 0)
                listUnset(message, m_key);
        } else {
            message.setBool(m_presence, n != 0);
        }
    }

    bool has(kx::message const& message) override { return message.hasArray(m_key); }
    void unset(kx::message& message) override { unsetKey(message, m_key); }
    // The list is reached only through load and save.
    void set(void*, void const*) override {}
    void get(void const*, void*) override {}

private:
    // An optional list without presence key is cleared by its absence; with
    // one, only by the bool present and false.
    bool clearsWhenAbsent(kx::message const& message) const {
        if (!m_optional)
            return false;
        if (isNoKey(m_presence))
            return true;
        return message.hasBool(m_presence) && !message.getBool(m_presence);
    }

    vector<Slot*> const& keyedMembers() const {
        // Lists without a layout have no keyed members, so load and save carry empty elements.
        static vector<Slot*> const none;
        ElementLayout const* layout = m_slot->layout();
        return layout ? layout->keyed() : none;
    }

    AMulti* m_slot;
    unsigned int m_key;
    kx::bool_id m_presence;
    bool m_optional;
};

} // namespace

IField* createNestedListBinder(AMulti* slot, kx::message_array_id key, kx::bool_id presence,
                               bool optional) {
    return new NestedListBinder(slot, key, presence, optional);
}
