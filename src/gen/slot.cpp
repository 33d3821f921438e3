// The slot bases: defaults, the common descriptor keys, the field binding and
// the cached convertor.
#include "gen/slot.h"

#include "data/packer.h"
#include "values/convertor.h"
#include "values/filter.h"
#include "gen/descriptor_error.h"
#include "gen/enum_holder.h"
#include "gen/jsnode.h"
#include "gen/keyword.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Takes over the new heap text, possibly null, after freeing the old one; callers always pass a
// fresh copy, so the kept pointer is never the freed one.
void replaceText(char*& place, char* text) {
    free(place);
    place = text;
}

// A number member's lowest bit; a member of another type gives 0.
bool lowBit(JSNode const* node) {
    return (node->getU32(0) & 1u) != 0;
}

} // namespace

// Sizes of 8 and up get pointer alignment, 4 to 7 get 4, 2 and 3 get 2, and 0 and 1 get 1.
// Example: size 12 gives alignof(void*), size 3 gives 2.
unsigned int alignmentFor(unsigned int size) {
    if (size >= 8)
        return static_cast<unsigned int>(alignof(void*));
    if (size >= 4)
        return 4;
    return size >= 2 ? 2 : 1;
}

// Both members are destroyed before returning; two slots whose members have no type are never of
// the same kind.
bool sameValueKind(Slot* a, Slot* b) {
    member first = a->getMbr();
    member second = b->getMbr();
    bool same = first.type && first.type == second.type;
    destroy(first);
    destroy(second);
    return same;
}

// The member is built only to read its type; true only for the generic type the size of an
// unsigned int.
bool holdsU32(Slot* slot) {
    member m = slot->getMbr();
    bool u32 = m.type == mbr_type_generic(sizeof(unsigned int));
    destroy(m);
    return u32;
}

// True for a plain type or a number pair at least width bytes wide; width 4 against a 2-byte plain
// type gives false.
bool holdsPlainBytes(Slot* slot, unsigned int width) {
    member m = slot->getMbr();
    bool plain = (isPlainType(m.type) || m.type == mbr_type_NumberPair()) && m.type->size >= width;
    destroy(m);
    return plain;
}

// A fresh slot has no index (NO_SLOT_INDEX), tag -1, no texts and nothing cached.
Slot::Slot()
    : m_name(nullptr), m_title(nullptr), m_index(NO_SLOT_INDEX), m_owner(nullptr), m_offset(0),
      m_valueSize(0), m_field(nullptr), m_onName(nullptr), m_condition(nullptr), m_postfix(nullptr),
      m_tag(-1), m_convertor(nullptr), m_filterFactory(nullptr), m_width(0) {
    m_flags = 0;
}

Slot::~Slot() {
    free(m_name);
    free(m_title);
    free(m_onName);
    free(m_postfix);
    // A slot dropped without dropCache() (one refused before its type took
    // it) still owns its references.
    dropCache();
}

// Each cached reference is released and nulled, so a second call, or the destructor after one,
// releases nothing more; the getters rebuild on next use.
void Slot::dropCache() {
    if (m_field)
        m_field->release();
    m_field = nullptr;
    if (m_convertor)
        m_convertor->release();
    m_convertor = nullptr;
    if (m_filterFactory)
        m_filterFactory->release();
    m_filterFactory = nullptr;
}

member Slot::getMbr() {
    member m;
    init(m, m_offset, nullptr);
    return m;
}

string Slot::toString(void* record) {
    IConvertor* convertor = getConvertor();
    return convertor ? convertor->toString(valueIn(record)) : string();
}

// The new binding gains its reference before the old one is released, so binding the field already
// held never drops its last reference.
void Slot::field(IField* binding) {
    if (binding)
        binding->addRef();
    if (m_field)
        m_field->release();
    m_field = binding;
}

// Built on first use and kept with the slot's own reference; a null result is not cached, so the
// next call tries again.
IConvertor* Slot::getConvertor() {
    if (!m_convertor) {
        m_convertor = createConvertor();
        if (m_convertor)
            m_convertor->addRef();
    }
    return m_convertor;
}

IFilterFactory* Slot::getFilterFactory() {
    if (!m_filterFactory) {
        // Built with no name list, so a text slot falls back to its values holder
        // (ATextSlot::createFilter).
        m_filterFactory = createFilter(nullptr);
        if (m_filterFactory)
            m_filterFactory->addRef();
    }
    return m_filterFactory;
}

// True when any held slot is secret one level deeper; null entries are skipped, and a kind holding
// no slots is never secret.
bool Slot::kindSecretWithin(unsigned int depth) {
    vector<Slot*> inner;
    innerSlots(inner);
    for (Slot* held : inner)
        if (held && held->secretWithin(depth + 1))
            return true;
    return false;
}

// Every held slot registers under the same container, one level deeper.
void Slot::registerKindSecrets(unsigned int container, unsigned int depth) {
    vector<Slot*> inner;
    innerSlots(inner);
    for (Slot* held : inner)
        if (held)
            held->registerLogSecrets(container, depth + 1);
}

string Slot::getTitle() const {
    if (m_title)
        return string(m_title);
    return m_name ? string(m_name) : string();
}

void Slot::setName(char const* text) {
    replaceText(m_name, copyText(text));
}
void Slot::setTitle(char const* text) {
    replaceText(m_title, copyText(text));
}
void Slot::setOnName(char const* text) {
    replaceText(m_onName, copyText(text));
}
void Slot::setPostfix(char const* text) {
    replaceText(m_postfix, copyText(text));
}

void Slot::setFlag(SlotFlag flag, bool on) {
    // Only the flag's bits change in the byte that holds the flags.
    m_flags = static_cast<unsigned char>(on ? (m_flags | flag) : (m_flags & ~flag));
}

void Slot::setup(JSNode* node) {
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        // Keys are sorted by their lead word, then most are checked exactly, so a key that merely
        // shares the lead word is ignored; the "on" and "tag" cases take any key that reaches
        // them.
        switch (leadWord(key)) {
        case keyWord("name"):
            if (keyIs(key, "name"))
                replaceText(m_name, child->dupString());
            break;
        case keyWord("titl"):
            if (keyIs(key, "title"))
                replaceText(m_title, child->dupString());
            break;
        case keyWord("on"):
            replaceText(m_onName, child->dupString());
            break;
        case keyWord("post"):
            if (keyIs(key, "postfix"))
                replaceText(m_postfix, child->dupString());
            break;
        case keyWord("tag"):
            // A missing number falls back to 0xFFFFFFFF, which the cast turns into -1, the
            // constructor's default.
            m_tag = static_cast<int>(child->getU32(0xFFFFFFFFu));
            break;
        case keyWord("widt"):
            if (keyIs(key, "width"))
                m_width = static_cast<int>(child->getU32(0));
            break;
        case keyWord("hide"):
            if (keyIs(key, "hide"))
                setFlag(SLOT_HIDE, lowBit(child));
            break;
        case keyWord("nonp"):
            if (keyIs(key, "nonpublic"))
                setFlag(SLOT_NONPUBLIC, lowBit(child));
            break;
        case keyWord("over"):
            if (keyIs(key, "override"))
                setFlag(SLOT_OVERRIDE, lowBit(child));
            break;
        case keyWord("hard"):
            if (keyIs(key, "hardfilter"))
                setFlag(SLOT_HARDFILTER, lowBit(child));
            break;
        case keyWord("inli"):
            if (keyIs(key, "inlinepostfix"))
                setFlag(SLOT_INLINEPOSTFIX, lowBit(child));
            break;
        default:
            break;
        }
    }
}

void ASlot::setup(JSNode* node) {
    // The common keys are read first; "ro" and "opt" are matched on the lead word alone.
    Slot::setup(node);
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        if (!child->key)
            continue;
        switch (leadWord(child->key)) {
        case keyWord("ro"):
            m_readOnly = child->getU32(0) != 0;
            break;
        case keyWord("opt"):
            m_optional = child->getU32(0) != 0;
            break;
        default:
            break;
        }
    }
}

string ATextSlot::postfixLabel(bool suppress) {
    return slotPostfix(this, suppress);
}

ATextSlot::~ATextSlot() {
    delete m_values;
}

IFilterFactory* ATextSlot::createFilter(IEnum* names) {
    // An explicit list wins; without one the values holder's list is used, and with neither
    // createFilterFor gets null.
    if (!names && m_values)
        names = m_values->getEnum();
    return createFilterFor(names);
}

void ATextSlot::dropCache() {
    // The values holder is deleted as well, so a text slot has no values once its caches are
    // dropped.
    ASlot::dropCache();
    setValues(nullptr);
}

void ATextSlot::setValues(CEnum* values) {
    // Setting the holder already held does nothing; otherwise the previous one is deleted and the
    // slot owns the new one.
    if (values == m_values)
        return;
    delete m_values;
    m_values = values;
}

void ATextSlot::setup(JSNode* node) {
    ASlot::setup(node);
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        if (!child->key)
            continue;
        switch (leadWord(child->key)) {
        case keyWord("sort"):
            if (keyIs(child->key, "sorted"))
                m_sorted = child->getU32(0) != 0;
            break;
        case keyWord("valu"):
            if (keyIs(child->key, "values"))
                setValues(enumFromNode(child));
            break;
        default:
            break;
        }
    }
}

string slotTitle(Slot const* slot) {
    return slot->getTitle();
}

string slotPostfix(Slot* slot, bool suppress) {
    // No postfix when suppressed, for a read-only slot, or when none is set.
    if (suppress || slot->isReadOnly() || !slot->postfix())
        return string();
    return string(slot->postfix());
}
