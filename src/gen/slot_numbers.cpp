// The number slots: setup from descriptor nodes, defaults, record values,
// bindings, convertors, filters, views and the bar column.
#include "gen/slot_numbers.h"

#include "base/stream.h"
#include "data/field_kinds.h"
#include "data/packer.h"
#include "values/convertor.h"
#include "values/enum_convertors.h"
#include "values/filter.h"
#include "values/filter_factories.h"
#include "values/number_convertors.h"
#include "values/size_convertors.h"
#include "values/text_convertors.h"
#include "values/time_convertors.h"
#include "values/wrapper_convertors.h"
#include "gen/condition_column.h"
#include "gen/day_start.h"
#include "gen/descriptor_error.h"
#include "gen/enum_holder.h"
#include "gen/field_factory.h"
#include "gen/hidden_value_view.h"
#include "gen/jsnode.h"
#include "gen/keyword.h"
#include "gen/slot_binding.h"
#include "gen/slot_condition.h"
#include "gen/slot_field.h"
#include "gen/typedkey.h"
#include "gen/views.h"

#include <stdlib.h>
#include <string.h>
#include <time.h>

namespace {

unsigned int const NONE = 0xFFFFFFFFu;

// Binds the field made over the slot's value; a null field binds nothing.
void bindField(Slot* slot, IField* (*make)(member const&, JSNode*), JSNode* node) {
    // The field sees the slot's value as one 4-byte generic member. The key binding places it
    // within the record.
    ValueMember value(mbr_type_generic(sizeof(unsigned int)));
    if (IField* field = make(value.m, node))
        slot->field(slotField(slot, field));
}

// Only a typed u32 key makes an element. Any other key, a bool key included, yields null, so
// bindField binds nothing for it. SNumBar, SHyperlink and SFixedPoint bind their "id" this way, so
// none of them takes a bool key.
IField* u32Only(member const& m, JSNode* id) {
    return isTypedKey(id, KEY_U32) ? createU32Element(m, kx::u32_id(readTypedKey(id))) : nullptr;
}

// Reads "#rrggbb"; anything else is black.
Color readColour(JSNode* node) {
    // A missing node, a non-text node or a malformed text all give the default Color(). For
    // example, "#ff8000" reads as 0xFF8000 and gives red 255, green 128 and blue 0.
    if (!node || node->type != JSNode::STRING)
        return Color();
    char const* text = node->value.text;
    // The length is checked first, so the scan below never reaches the terminator. That matters
    // because strchr would also match '\0' in its set. Short forms such as "#fff" are refused.
    if (text[0] != '#' || strlen(text) != 7)
        return Color();
    for (unsigned int i = 1; i < 7; ++i)
        if (!strchr("0123456789abcdefABCDEF", text[i]))
            return Color();
    // Six hex digits fit in 24 bits, so the shifts below split the value into three bytes with
    // nothing left over.
    unsigned int rgb = static_cast<unsigned int>(strtoul(text + 1, nullptr, 16));
    return Color(static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF),
                 static_cast<int>(rgb & 0xFF));
}

// The clock's seconds since 1970-01-01.
unsigned int clockSeconds() {
    // The result of time() is cut to 32 bits to fit the slot's unsigned value.
    return static_cast<unsigned int>(time(nullptr));
}

// The range is the full signed int range kept in the unsigned fields: 0x80000000 becomes INT_MIN
// when cast. m_hasDef is set, so realize keeps the default of 0 instead of replacing it with
// m_min.
class SInteger : public SNumber {
public:
    SInteger() {
        m_min = 0x80000000u;
        m_max = 0x7FFFFFFFu;
        m_def = 0;
        m_optval = 0;
        m_hasDef = true;
    }
    IConvertor* createConvertor() override {
        return integerConvertor(static_cast<int>(m_min), static_cast<int>(m_max),
                                static_cast<int>(m_optval), static_cast<int>(m_def));
    }
    // The filter compares signed values and ignores any value names.
    IFilterFactory* createFilterFor(IEnum*) override {
        SlotMember value(this);
        return integerFilterFactory(value.m);
    }
};

// The kinds that change only the convertor (and start from the default 0).
class SConverted : public SNumber {
public:
    // m_hasDef stays false. Without a "def" key, realize therefore still replaces this 0 with
    // m_min, which is 0 unless "min" was given.
    explicit SConverted(IConvertor* (*make)()) : m_make(make) { m_def = 0; }
    // Each call makes a new convertor through the stored maker.
    IConvertor* createConvertor() override { return m_make(); }

private:
    IConvertor* (*m_make)();
};

IConvertor* unitConvertor() {
    // The range is 0 up to NONE, the whole unsigned range.
    return numberConvertor(0, NONE);
}

// The clock kinds start new records at the current day or time of day when
// their default is not 0.
class SClock : public SNumber {
public:
    explicit SClock(bool date) : m_date(date) {}
    IConvertor* createConvertor() override { return m_date ? dateConvertor() : timeConvertor(); }
    // A new record takes the clock, not m_def. A date gets dayStart(now). A time gets the seconds
    // since that start, so one hour into the day gives 3600.
    void ctor(void* record) override {
        unsigned int now = clockSeconds();
        valueAt<unsigned int>(this, record) = m_date ? dayStart(now) : now - dayStart(now);
    }
    // "todaydef" (a date) or "nowdef" (a time) defaults to the clock.
    void setupClock(JSNode* node) {
        // The general keys are read first, so the clock default set next overrides any "def".
        setup(node);
        if (node && node->child(m_date ? "todaydef" : "nowdef"))
            setDef(NONE);
    }

private:
    bool m_date;
};

} // namespace

// --- SNumber ---

SNumber::SNumber()
    : m_def(NONE), m_optval(NONE), m_radix(10), m_min(0), m_max(NONE), m_hasDef(false) {}

// Each case matches a key's lead word. Where that word is only a prefix ("radi", "optv", "scal"),
// keyIs checks the whole key, so other keys that share the prefix are ignored.
void SNumber::setup(JSNode* node) {
    ATextSlot::setup(node);
    // A "def" copies into optval only while no "optval" has come before. An "optval" after it
    // overwrites it anyway, so "optval" wins in either order. For example, {def 5, optval 7} and
    // {optval 7, def 5} both end with optval 7.
    bool optvalSeen = false;
    // The last "id" wins. It is bound after the loop, so a "scale" that follows it in the node
    // still applies.
    JSNode* idNode = nullptr;
    unsigned int scale = 1;
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        switch (leadWord(key)) {
        case keyWord("min"):
            m_min = child->getU32(0);
            break;
        case keyWord("max"):
            m_max = child->getU32(NONE);
            break;
        case keyWord("radi"):
            if (keyIs(key, "radix"))
                m_radix = child->getU32(10);
            break;
        case keyWord("def"):
            m_def = child->getU32(NONE);
            m_hasDef = true;
            if (!optvalSeen)
                m_optval = m_def;
            break;
        case keyWord("optv"):
            if (keyIs(key, "optval")) {
                m_optval = child->getU32(NONE);
                optvalSeen = true;
            }
            break;
        case keyWord("scal"):
            if (keyIs(key, "scale"))
                scale = child->getU32(1);
            break;
        case keyWord("id"):
            idNode = child;
            break;
        default:
            break;
        }
    }
    // A u32 key is bound with the scale and a bool key without one. Other typed keys bind nothing.
    if (isTypedKey(idNode, KEY_U32))
        id(kx::u32_id(readTypedKey(idNode)), scale);
    else if (isTypedKey(idNode, KEY_BOOL))
        id(kx::bool_id(readTypedKey(idNode)));
}

void SNumber::realize(SlotMaster* master) {
    // Without a default, both the default and optval become the minimum. With "min" 1 and no
    // "def", new records start at 1.
    if (!m_hasDef) {
        m_def = m_optval = m_min;
        m_hasDef = true;
    }
    master->allocate(this, sizeof(unsigned int), m_def != 0, false);
    master->addKey(this, readOnly(), optional());
}

member SNumber::getMbr() {
    member m;
    init(m, offset(), mbr_type_generic(sizeof(unsigned int)));
    return m;
}

IConvertor* SNumber::createConvertor() {
    IConvertor* number = radixNumberConvertor(m_radix, m_min, m_max, m_optval, m_def);
    // When the slot has value names, the number convertor is wrapped so that named values show by
    // name.
    return values() ? namedNumberConvertor(values()->getEnum(), number) : number;
}

IFilterFactory* SNumber::createFilterFor(IEnum* names) {
    SlotMember value(this);
    // The filter parses in the slot's radix and may match by names.
    return numberFilterFactory(value.m, m_radix, names);
}

IView* SNumber::createView(void* record, bool ro) {
    return numberView(record, ro, getConvertor(), values() ? values()->getEnum() : nullptr);
}

IView* SNumber::createView(IObjectPane* pane, void* record, bool ro, Views& views) {
    // The names may depend on this record and pane. When there are none, or they are the slot's
    // own set, the general view path is used.
    Reference<IEnum> names(values() ? values()->getEnum(record, pane) : nullptr);
    if (!names || names.get() == values()->getEnum())
        return Slot::createView(pane, record, ro, views);
    // The kind's own convertor reads and formats what this object's list
    // does not name.
    Reference<IConvertor> conv(namedNumberConvertor(names.get(), getConvertor()));
    // Only a view made here is registered with views. The general path above registers its own.
    IView* view = numberView(record, ro, conv.get(), names.get());
    if (view)
        views.add(this, view);
    return view;
}

IView* SNumber::numberView(void* record, bool ro, IConvertor* conv, IEnum* names) {
    // A non-public value is kept in a hidden view and never shown.
    if (hasFlag(SLOT_NONPUBLIC))
        return hiddenValueView(valueIn(record));
    // Editable, the field publishes its number: decks and conditions
    // follow it, with names or without.
    if (!readOnly() && !ro && conv && conv->readsText()) {
        void* value = valueIn(record);
        // A slot with value names edits through a combo, otherwise through a number field. An
        // optional slot wraps either one in the optional view with the same convertor.
        IView* view = values() ? fieldComboView(getTitle(), value, conv, names, sorted(),
                                                getFieldWidth(), false, true)
                               : fieldNumberView(getTitle(), value, conv, getFieldWidth());
        return optional() ? optionalFieldView(getTitle(), value, conv, view) : view;
    }
    // A read-only slot, a read-only call, or a convertor that reads no text falls back to a text
    // field.
    return textFieldView(record, ro, conv, names);
}

void SNumber::ctor(void* record) {
    valueAt<unsigned int>(this, record) = m_def;
}

void SNumber::copy(void* record, void const* from) {
    valueAt<unsigned int>(this, record) = valueAt<unsigned int>(this, from);
}

// Used for both the u32 and the bool key. The value member is 4 bytes either way.
template <class Key> SNumber& SNumber::bindValue(Key key) {
    ValueMember value(mbr_type_generic(sizeof(unsigned int)));
    field(slotField(this, createU32Element(value.m, key)));
    return *this;
}

SNumber& SNumber::id(kx::u32_id key) {
    return bindValue(key);
}

// The scale goes to the element along with the key.
SNumber& SNumber::id(kx::u32_id key, unsigned int scale) {
    ValueMember value(mbr_type_generic(sizeof(unsigned int)));
    field(slotField(this, createU32Element(value.m, key, scale)));
    return *this;
}

SNumber& SNumber::id(kx::bool_id key) {
    return bindValue(key);
}

// --- SNumBar ---

SNumBar::SNumBar() : m_offset(0), m_barMax(100), m_scale(1) {
    // A bar only shows its value.
    setReadOnly(true);
}

void SNumBar::setup(JSNode* node) {
    // The number keys are read first: "min", "def", "scale" and an "id" bound with its scale. The
    // loop below reads the bar's own meaning of some of the same keys.
    SNumber::setup(node);
    // Set again because the text-slot keys read in setup may have changed it. The bar stays
    // read-only whatever the descriptor says.
    setReadOnly(true);
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        switch (leadWord(key)) {
        case keyWord("offs"):
            if (keyIs(key, "offset"))
                m_offset = child->getU32(0);
            break;
        case keyWord("max"):
            // "max" also set m_max in SNumber::setup, so it bounds the integer convertor as well
            // as the bar.
            m_barMax = child->getU32(NONE);
            break;
        case keyWord("scal"):
            if (keyIs(key, "scale"))
                m_scale = child->getU32(1);
            break;
        case keyWord("id"):
            // The key is bound again here, without a scale, and only if it is a u32 key.
            bindField(this, u32Only, child);
            break;
        case keyWord("colo"):
            if (!keyIs(key, "colors"))
                break;
            // Only an array is read. Each entry pushes one level, one label and one colour, so the
            // three vectors stay the same length. A missing level gives 0, a missing label an
            // empty text, and a bad colour black.
            for (JSNode* level = child->type == JSNode::ARRAY ? child->firstChild() : nullptr;
                 level; level = level->next) {
                JSNode* label = level->child("label");
                m_levels.push_back(level->child("level") ? level->child("level")->getU32(0) : 0);
                m_labels.push_back(
                    label && label->type == JSNode::STRING ? string(label->value.text) : string());
                m_colours.push_back(readColour(level->child("color")));
            }
            break;
        default:
            break;
        }
    }
}

IConvertor* SNumBar::createConvertor() {
    // Any scale other than 1 shows the value as fixed point over the full int range, without
    // trimming zeros. Otherwise it shows as an integer within the number bounds.
    if (m_scale != 1)
        return fixedPointConvertor(m_scale, static_cast<int>(0x80000000u), 0x7FFFFFFF, false);
    return integerConvertor(static_cast<int>(m_min), static_cast<int>(m_max),
                            static_cast<int>(m_optval), static_cast<int>(m_def));
}

IFilterFactory* SNumBar::createFilterFor(IEnum*) {
    SlotMember value(this);
    return integerFilterFactory(value.m);
}

IView* SNumBar::createView(void* record, bool) {
    if (hasFlag(SLOT_NONPUBLIC))
        return hiddenValueView(valueIn(record));
    IConvertor* conv = getConvertor();
    unsigned int width = getFieldWidth();
    // The postfix follows the value after a space, and the field widens by the postfix's length.
    if (postfix()) {
        conv = postfixConvertor(conv, string(" ") + string(postfix()));
        width += static_cast<unsigned int>(strlen(postfix()));
    }
    return fieldNumBarView(getTitle(), valueIn(record), conv, optional(), width,
                           static_cast<int>(m_offset), static_cast<int>(m_barMax), m_levels,
                           m_labels, m_colours);
}

// --- SHyperlink ---

SHyperlink::SHyperlink() : m_path(nullptr), m_holder(nullptr) {}

SHyperlink::~SHyperlink() {
    // m_path came from getPath and is released with free. The holder is owned and deleted with the
    // slot.
    free(m_path);
    delete m_holder;
}

void SHyperlink::setup(JSNode* node) {
    ATextSlot::setup(node);
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        if (leadWord(key) == keyWord("id"))
            bindField(this, u32Only, child);
        else if (leadWord(key) == keyWord("path")) {
            free(m_path);
            m_path = child->getPath();
        }
    }
}

void SHyperlink::realize(SlotMaster* master) {
    // Unlike the other number kinds, the third argument is always true here.
    master->allocate(this, sizeof(unsigned int), true, false);
    master->addKey(this, readOnly(), optional());
    // The holder is built from the path once. It lasts until dropCache clears it, and the next
    // realize builds it again.
    if (m_path && !m_holder)
        m_holder = cenum(m_path);
}

void SHyperlink::dropCache() {
    ATextSlot::dropCache();
    delete m_holder;
    m_holder = nullptr;
}

member SHyperlink::getMbr() {
    member m;
    init(m, offset(), mbr_type_generic(sizeof(unsigned int)));
    return m;
}

IConvertor* SHyperlink::createConvertor() {
    // Without a path, and so without a holder, there is no convertor and no view.
    return m_holder ? hyperlinkConvertor(m_holder->getEnum()) : nullptr;
}

IView* SHyperlink::createView(void* record, bool) {
    if (!m_holder)
        return nullptr;
    return fieldHyperlinkView(getTitle(), static_cast<unsigned int*>(valueIn(record)),
                              m_holder->getEnum());
}

void SHyperlink::ctor(void* record) {
    // A new record starts with the all-ones value, not 0.
    valueAt<unsigned int>(this, record) = NONE;
}

void SHyperlink::copy(void* record, void const* from) {
    valueAt<unsigned int>(this, record) = valueAt<unsigned int>(this, from);
}

// --- SFixedPoint ---

SFixedPoint::SFixedPoint()
    : m_def(0), m_scale(1), m_offset(0), m_low(static_cast<int>(0x80000000u)), m_high(0x7FFFFFFF),
      m_barMax(NONE), m_trimZeros(false) {}

void SFixedPoint::setup(JSNode* node) {
    ATextSlot::setup(node);
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        switch (leadWord(key)) {
        case keyWord("def"):
            // Signed values are read as u32 and cast. The defaults for "low" and "high" are
            // INT_MIN and INT_MAX.
            m_def = static_cast<int>(child->getU32(0));
            break;
        case keyWord("scal"):
            if (keyIs(key, "scale"))
                m_scale = child->getU32(1);
            break;
        case keyWord("offs"):
            if (keyIs(key, "offset"))
                m_offset = static_cast<int>(child->getU32(0));
            break;
        case keyWord("low"):
            m_low = static_cast<int>(child->getU32(0x80000000u));
            break;
        case keyWord("high"):
            m_high = static_cast<int>(child->getU32(0x7FFFFFFF));
            break;
        case keyWord("max"):
            // Giving "max" turns the table column into a bar that reaches this value. Without it,
            // m_barMax stays NONE.
            m_barMax = child->getU32(NONE);
            break;
        case keyWord("trim"):
            // The key's presence alone turns trimming on. Its value is not read.
            if (keyIs(key, "trimzeros"))
                m_trimZeros = true;
            break;
        case keyWord("id"):
            bindField(this, u32Only, child);
            break;
        default:
            break;
        }
    }
}

void SFixedPoint::realize(SlotMaster* master) {
    // Only the lower bound is enforced on the default. For example, low 10 with def 0 starts
    // records at 10, while a default above "high" is kept.
    if (m_def < m_low)
        m_def = m_low;
    master->allocate(this, sizeof(int), m_def != 0, false);
    master->addKey(this, readOnly(), optional());
}

member SFixedPoint::getMbr() {
    member m;
    init(m, offset(), mbr_type_generic(sizeof(int)));
    return m;
}

IConvertor* SFixedPoint::createConvertor() {
    // A scale of 0 would divide by zero: it shows the stored integer.
    return fixedPointConvertor(m_scale ? m_scale : 1, m_low, m_high, m_trimZeros);
}

IFilterFactory* SFixedPoint::createFilterFor(IEnum*) {
    SlotMember value(this);
    return fixedPointFilterFactory(value.m, m_scale ? m_scale : 1);
}

IColumn* SFixedPoint::createColumn() {
    if (m_barMax == NONE)
        return ATextSlot::createColumn();
    SlotMember value(this);
    // The bar uses the same guarded scale as the convertor, with the offset and the bar maximum.
    IColumn* bar =
        fieldBarColumn(value.m, m_scale ? m_scale : 1, m_offset, static_cast<int>(m_barMax));
    SlotCondition* cond = condition();
    // The bar is wrapped only when the condition changes or hides the value. An optional slot also
    // gives the wrapper its convertor.
    if (cond && (cond->isDynamic() || cond->hasHide()))
        return createConditionColumn(bar, cond, value.m, optional() ? getConvertor() : nullptr);
    return bar;
}

void SFixedPoint::ctor(void* record) {
    valueAt<int>(this, record) = m_def;
}

void SFixedPoint::copy(void* record, void const* from) {
    valueAt<int>(this, record) = valueAt<int>(this, from);
}

SFixedPoint& SFixedPoint::id(kx::u32_id key) {
    ValueMember value(mbr_type_generic(sizeof(int)));
    field(slotField(this, createU32Element(value.m, key)));
    return *this;
}

// --- SBigNumber ---

SBigNumber::SBigNumber(Kind kind) : m_kind(kind), m_def(0), m_min(0), m_max(~0ull) {}

void SBigNumber::setup(JSNode* node) {
    ATextSlot::setup(node);
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        // A key for a single u64 and a key for a u64 array both bind an 8-byte element. Other
        // typed keys bind nothing.
        switch (leadWord(key)) {
        case keyWord("min"):
            m_min = child->getU64(0);
            break;
        case keyWord("def"):
            m_def = child->getU64(0);
            break;
        case keyWord("max"):
            m_max = child->getU64(~0ull);
            break;
        case keyWord("id"):
            if (isTypedKey(child, KEY_U64))
                id(kx::u64_id(readTypedKey(child)));
            else if (isTypedKey(child, KEY_U64_ARRAY))
                id(kx::u64_array_id(readTypedKey(child)));
            break;
        default:
            break;
        }
    }
}

void SBigNumber::realize(SlotMaster* master) {
    master->allocate(this, sizeof(unsigned long long), m_def != 0, false);
    master->addKey(this, readOnly(), optional());
}

member SBigNumber::getMbr() {
    member m;
    init(m, offset(), mbr_type_generic(sizeof(unsigned long long)));
    return m;
}

IConvertor* SBigNumber::createConvertor() {
    // Only the plain number kind uses "min", "max" and "def". The unit kind always covers 0 to the
    // full 64-bit range, and the decimal kind formats through the bitrate number convertor.
    switch (m_kind) {
    case DECIMAL:
        return bitrateNumberConvertor();
    case BYTES:
        return bigBytesConvertor();
    case UNIT:
        return bigNumberConvertor(0, ~0ull);
    case BITRATE:
        return bigBitrateConvertor();
    default:
        return bigNumberConvertor(m_min, m_max, m_def);
    }
}

IFilterFactory* SBigNumber::createFilterFor(IEnum*) {
    SlotMember value(this);
    return bigNumberFilterFactory(value.m);
}

void SBigNumber::ctor(void* record) {
    // The default's 8 bytes are copied into the record with memcpy, not through a typed reference.
    memcpy(valueIn(record), &m_def, sizeof m_def);
}

void SBigNumber::copy(void* record, void const* from) {
    // This reads the source at the slot's offset, the same place valueIn gives in the destination.
    memcpy(valueIn(record), static_cast<unsigned char const*>(from) + offset(),
           sizeof(unsigned long long));
}

SBigNumber& SBigNumber::id(kx::u64_id key) {
    ValueMember value(mbr_type_generic(sizeof(unsigned long long)));
    field(slotField(this, createU64Element(value.m, key)));
    return *this;
}

SBigNumber& SBigNumber::id(kx::u64_array_id key) {
    ValueMember value(mbr_type_generic(sizeof(unsigned long long)));
    field(slotField(this, createU64Element(value.m, key)));
    return *this;
}

// --- builders and keywords ---

SNumber* snumber(char const* name) {
    // A null name leaves the slot unnamed. Descriptor nodes build through these with null and take
    // the name from the node.
    return named(new SNumber, name);
}
SNumber* sinteger(char const* name) {
    return named(new SInteger, name);
}
SNumber* sdecimal(char const* name) {
    // Each kind passes the maker of its convertor, which SConverted calls whenever a convertor is
    // asked for.
    return named(new SConverted(decimalConvertor), name);
}
SNumber* sbytes(char const* name) {
    return named(new SConverted(bytesConvertor), name);
}
SNumber* skbytes(char const* name) {
    return named(new SConverted(kibibytesConvertor), name);
}
SNumber* sunit(char const* name) {
    return named(new SConverted(unitConvertor), name);
}
SNumber* sbitrate(char const* name) {
    return named(new SConverted(bitrateConvertor), name);
}
SNumber* sclockDate(char const* name) {
    return named(new SClock(true), name);
}
SNumber* sclockTime(char const* name) {
    return named(new SClock(false), name);
}
SFixedPoint* sfixedPoint(char const* name) {
    return named(new SFixedPoint, name);
}
SBigNumber* sbigNumber(char const* name) {
    return named(new SBigNumber(SBigNumber::NUMBER), name);
}
SBigNumber* sbigDecimal(char const* name) {
    return named(new SBigNumber(SBigNumber::DECIMAL), name);
}
SBigNumber* sbigBytes(char const* name) {
    return named(new SBigNumber(SBigNumber::BYTES), name);
}
SBigNumber* sbigUnit(char const* name) {
    return named(new SBigNumber(SBigNumber::UNIT), name);
}
SBigNumber* sbigBitrate(char const* name) {
    return named(new SBigNumber(SBigNumber::BITRATE), name);
}

Slot* numberFromNode(JSNode* node) {
    return fromNode(snumber(nullptr), node);
}
Slot* integerFromNode(JSNode* node) {
    return fromNode(sinteger(nullptr), node);
}
Slot* timezoneFromNode(JSNode* node) {
    // The time zone kind has no builder and is made here directly.
    return fromNode(named(new SConverted(timezoneConvertor), nullptr), node);
}
Slot* decimalFromNode(JSNode* node) {
    return fromNode(sdecimal(nullptr), node);
}
Slot* bytesFromNode(JSNode* node) {
    return fromNode(sbytes(nullptr), node);
}
Slot* kbytesFromNode(JSNode* node) {
    return fromNode(skbytes(nullptr), node);
}
Slot* unitFromNode(JSNode* node) {
    return fromNode(sunit(nullptr), node);
}
Slot* bitrateFromNode(JSNode* node) {
    return fromNode(sbitrate(nullptr), node);
}
Slot* clockDateFromNode(JSNode* node) {
    // The clock kinds go through setupClock instead of fromNode, so that "todaydef" and "nowdef"
    // are read after the general keys.
    SClock* slot = new SClock(true);
    slot->setupClock(node);
    return slot;
}
Slot* clockTimeFromNode(JSNode* node) {
    SClock* slot = new SClock(false);
    slot->setupClock(node);
    return slot;
}
Slot* numBarFromNode(JSNode* node) {
    return fromNode(new SNumBar, node);
}
Slot* hyperlinkFromNode(JSNode* node) {
    SHyperlink* slot = new SHyperlink;
    // The slot is set up first so that the log line can carry the name the node gave.
    slot->setup(node);
    if (!slot->path()) {
        // Without the path there are no objects to name: the slot is left out.
        logStream << "hyperlink " << (slot->name() ? slot->name() : "") << " has no path" << endl;
        DESCRIPTOR_ASSERT();
        delete slot;
        return nullptr;
    }
    return slot;
}
Slot* fixedPointFromNode(JSNode* node) {
    return fromNode(sfixedPoint(nullptr), node);
}
Slot* bigNumberFromNode(JSNode* node) {
    return fromNode(sbigNumber(nullptr), node);
}
Slot* bigDecimalFromNode(JSNode* node) {
    return fromNode(sbigDecimal(nullptr), node);
}
Slot* bigBytesFromNode(JSNode* node) {
    return fromNode(sbigBytes(nullptr), node);
}
Slot* bigUnitFromNode(JSNode* node) {
    return fromNode(sbigUnit(nullptr), node);
}
Slot* bigBitrateFromNode(JSNode* node) {
    return fromNode(sbigBitrate(nullptr), node);
}
