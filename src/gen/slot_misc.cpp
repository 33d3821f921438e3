// The alias, change-rate, object-type, button-gap and packet slots.
#include "gen/slot_misc.h"

#include "base/stream.h"
#include "values/convertor.h"
#include "values/filter.h"
#include "values/filter_factories.h"
#include "values/number_convertors.h"
#include "values/size_convertors.h"
#include "values/text_convertors.h"
#include "gen/ctype.h"
#include "gen/descriptor_error.h"
#include "gen/field_factory.h"
#include "gen/jsnode.h"
#include "gen/keyword.h"
#include "gen/object_type_convertor.h"
#include "gen/slot_field.h"
#include "gen/views.h"
#include "objwin/object_pane.h"

#include <stdlib.h>
#include <string.h>

#include <chrono>

namespace {

// The readings a rate ignores: those this close to the one before.
unsigned int const RATE_MIN_INTERVAL_MS = 900;
// Rates are stored per second: generate divides by an interval in milliseconds, so the scale
// carries a factor of 1000. For example, a counter that rose by 5000 over 2000 ms with scale 1
// (m_scale 1000) gives 5000 * 1000 / 2000 = 2500.
unsigned int const RATE_SCALE = 1000;

// The steady clock in milliseconds, cut to 32 bits. generate only takes differences of two
// readings with unsigned subtraction, so a wrap between the two still gives the true interval.
unsigned int systemMilliseconds() {
    using namespace std::chrono;
    return static_cast<unsigned int>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The clock every change rate reads in generate; setChangeRateClock replaces it.
unsigned int (*rateClock)() = systemMilliseconds;

// A hidden place in the record: no field, no view, no column.
class HiddenPlace : public Slot {};

} // namespace

// --- aliases ---

bool SColumnAlias::resolveTarget(SlotMaster* master) {
    // The target is the type's slot that bears the alias's own name.
    m_target = master->slot(name());
    // Without a target the type is refused and m_target stays null, so createFilterFor,
    // createColumn and SAlias::createView give nothing for this alias.
    if (!m_target) {
        logStream << "ERROR: no original for alias <" << nameOf(this) << ">" << endl;
        DESCRIPTOR_REFUSE(master);
        return false;
    }
    // Both branches leave the alias reading the target's bytes. With a type, the type records the
    // alias at the target's place; otherwise the alias takes the target's offset itself.
    if (CType* type = master->getCType())
        type->aliasOffset(this, m_target);
    else
        setOffset(m_target->offset());
    // The alias shows the value with the target's postfix too.
    setPostfix(m_target->postfix());
    return true;
}

// The alias takes no place of its own. A missing target has already been logged and has refused
// the type, so the result is not needed here.
void SColumnAlias::realize(SlotMaster* master) {
    resolveTarget(master);
}

// One level deeper than the alias, because the answer comes from the target's own check.
bool SColumnAlias::kindSecretWithin(unsigned int depth) {
    return m_target ? m_target->secretWithin(depth + 1) : Slot::kindSecretWithin(depth);
}

IFilterFactory* SColumnAlias::createFilterFor(IEnum* names) {
    if (!m_target || m_forwarding)
        return nullptr;
    // The flag is set only for the length of the target's call, so a loop back into this alias
    // returns null at once instead of recursing.
    m_forwarding = true;
    IFilterFactory* filter = m_target->createFilter(names);
    m_forwarding = false;
    return filter;
}

IColumn* SColumnAlias::createColumn() {
    if (!m_target || m_forwarding)
        return nullptr;
    // The same guard as for filters: the flag is up only while the target makes its column.
    m_forwarding = true;
    IColumn* column = m_target->createColumn();
    m_forwarding = false;
    return column;
}

// The target makes the field, under the alias's own title when it has one.
IView* SAlias::createView(IObjectPane*, void* record, bool readOnly, Views& views) {
    IView* view = nullptr;
    // The target's title is copied, swapped for the alias's title while the view is made, then put
    // back. This way the target keeps its own title after this call.
    if (m_target && title()) {
        char* targetTitle = copyText(m_target->title());
        m_target->setTitle(title());
        view = m_target->createView(record, readOnly);
        m_target->setTitle(targetTitle);
        free(targetTitle);
    } else if (m_target) {
        view = m_target->createView(record, readOnly);
    }
    // This covers an alias whose target was never found and a target that makes no view.
    if (!view) {
        // The form goes on without the field.
        logStream << "alias <" << nameOf(this) << "> has no view" << endl;
        DESCRIPTOR_ASSERT();
        return nullptr;
    }
    // The view is recorded under the alias, not the target, so the form finds it by the alias.
    views.add(this, view);
    return view;
}

// --- change rates ---

SChangeRate::SChangeRate(Kind kind)
    : m_kind(kind), m_valueName(nullptr), m_value(nullptr), m_lastValue(nullptr),
      m_lastTick(nullptr), m_scale(RATE_SCALE) {}

// Frees the counter name and the two hidden places realize made; without a realize both pointers
// are null.
SChangeRate::~SChangeRate() {
    free(m_valueName);
    delete m_lastValue;
    delete m_lastTick;
}

// "value" counts only as a string. "scale" is a multiplier read with 1 as its fallback, and
// scale() turns it into m_scale.
void SChangeRate::setup(JSNode* node) {
    ATextSlot::setup(node);
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        if (keyIs(key, "value") && child->type == JSNode::STRING)
            value(child->value.text);
        else if (keyIs(key, "scale"))
            scale(child->getU32(1));
    }
}

void SChangeRate::realize(SlotMaster* master) {
    // The rate is read-only even when the type refuses it.
    setReadOnly(true);
    m_value = master->slot(m_valueName);
    // A refused rate returns before the hidden places exist. A null m_lastValue is what getMbr,
    // createConvertor, copy and generate test to know the rate has no place.
    if (!m_value) {
        logStream << "change rate <" << nameOf(this) << "> has no counter slot <"
                  << (m_valueName ? m_valueName : "") << ">" << endl;
        DESCRIPTOR_REFUSE(master);
        return;
    }
    // Two hidden places hold the state between calls: the counter's last reading, as wide as the
    // rate, and that reading's tick. The rate's own place comes after them.
    m_lastValue = new HiddenPlace;
    m_lastTick = new HiddenPlace;
    master->allocate(m_lastValue, valueBytes(), false, false);
    master->allocate(m_lastTick, sizeof(unsigned int), false, false);
    master->allocate(this, valueBytes(), false, false);
    // Registered as a generated slot, so the type calls generate for it.
    if (CType* type = master->getCType())
        type->addGenerated(this);
}

// The hidden places are not slots of the type, so their caches are dropped from here.
void SChangeRate::dropCache() {
    ATextSlot::dropCache();
    if (m_lastValue)
        m_lastValue->dropCache();
    if (m_lastTick)
        m_lastTick->dropCache();
}

member SChangeRate::getMbr() {
    // A refused rate has no value: a typed member would let values be
    // copied into whatever lies at its offset.
    member m;
    // Only a realized rate gets a member type, as wide as the rate itself: 4 or 8 bytes.
    init(m, offset(), m_lastValue ? mbr_type_generic(valueBytes()) : nullptr);
    return m;
}

IConvertor* SChangeRate::createConvertor() {
    // A rate its type refused has no place in the record to show or parse.
    if (!m_lastValue)
        return nullptr;
    // Each kind has its own text form: plain decimal for RATE, and the two big kinds each use
    // their own 64-bit convertor.
    switch (m_kind) {
    case RATE:
        return decimalConvertor();
    case BIG_RATE:
        return bitrateNumberConvertor();
    case BIG_BIT_RATE:
        return bigBitrateConvertor();
    }
    return nullptr;
}

// The rate, the last reading and its tick are copied together, so the next generate on this record
// goes on from the source's readings.
void SChangeRate::copy(void* record, void const* from) {
    if (!m_lastValue)
        return;
    unsigned int bytes = valueBytes();
    memcpy(valueIn(record), static_cast<unsigned char const*>(from) + offset(), bytes);
    memcpy(m_lastValue->valueIn(record),
           static_cast<unsigned char const*>(from) + m_lastValue->offset(), bytes);
    memcpy(m_lastTick->valueIn(record),
           static_cast<unsigned char const*>(from) + m_lastTick->offset(), sizeof(unsigned int));
}

void SChangeRate::generate(void* record) {
    if (!m_value || !m_lastValue)
        return;
    // A counter narrower than the rate, or no number at all, has nothing
    // to read.
    if (!holdsPlainBytes(m_value, valueBytes()))
        return;
    // Both kinds compute in 64 bits; a small rate reads 4-byte counters and widens them.
    unsigned long long current, last;
    if (big()) {
        current = readAt<unsigned long long>(m_value, record);
        last = readAt<unsigned long long>(m_lastValue, record);
    } else {
        current = readAt<unsigned int>(m_value, record);
        last = readAt<unsigned int>(m_lastValue, record);
    }
    // A tick and a last reading that are both zero mean no earlier reading. The first call only
    // stores the current reading and tick.
    unsigned int lastTick = readAt<unsigned int>(m_lastTick, record);
    unsigned int now = rateClock();
    if (lastTick != 0 || last != 0) {
        // Example: readings at tick 1000 and then at 1500 give dt 500. That is at most 900, so the
        // call returns without storing, and the reading from tick 1000 stays the base. A call at
        // 2500 gets dt 1500.
        unsigned int dt = now - lastTick;
        if (dt <= RATE_MIN_INTERVAL_MS)
            return;
        // A counter that went back (reset or wrapped) keeps the rate.
        bool forward = big() ? static_cast<long long>(current - last) >= 0
                             : static_cast<int>(static_cast<unsigned int>(current - last)) >= 0;
        // With a 32-bit counter, a move from 0xFFFFFFF0 to 0x10 differs by 0x20 as a signed 32-bit
        // number, so it counts as forward with step 0x20. A move from 100 to 50 is negative, so
        // the rate is left as it was.
        if (forward) {
            unsigned long long step =
                big() ? current - last : static_cast<unsigned int>(current - last);
            // Example: a step of 3000 over dt 1500 with m_scale 1000 gives 2000. A small rate
            // keeps only the low 32 bits of the result.
            unsigned long long rate = step * m_scale / dt;
            if (big())
                writeAt<unsigned long long>(this, record, rate);
            else
                writeAt<unsigned int>(this, record, static_cast<unsigned int>(rate));
        }
    }
    // Once the interval is long enough, the base moves to this reading even when the counter went
    // back. The next rate is then measured from here.
    if (big())
        writeAt<unsigned long long>(m_lastValue, record, current);
    else
        writeAt<unsigned int>(m_lastValue, record, static_cast<unsigned int>(current));
    writeAt<unsigned int>(m_lastTick, record, now);
}

// Replaces any earlier name; realize looks the counter up by it.
SChangeRate& SChangeRate::value(char const* slotName) {
    free(m_valueName);
    m_valueName = copyText(slotName);
    return *this;
}

// scale(8) gives m_scale 8000, so the rate shows eight times the change per second; scale(0) makes
// every rate 0.
SChangeRate& SChangeRate::scale(unsigned int times) {
    m_scale = times * RATE_SCALE;
    return *this;
}

void setChangeRateClock(unsigned int (*now)()) {
    // Passing null puts back the steady system clock.
    rateClock = now ? now : systemMilliseconds;
}

// --- object type ---

// The member has no value type: the object is no number that values of
// other slots could be copied into.
member SObjectType::getMbr() {
    member m;
    // Offset 0 with no type: the value is the record itself.
    init(m, 0, nullptr);
    return m;
}

IConvertor* SObjectType::createConvertor() {
    return objectTypeConvertor();
}

IFilterFactory* SObjectType::createFilterFor(IEnum* names) {
    // The filter converts the object through this slot's convertor before it matches names. The
    // member is destroyed once the factory has been made.
    member m = getMbr();
    IFilterFactory* made = convertedStringFilterFactory(m, getConvertor(), names);
    destroy(m);
    return made;
}

// --- button gap ---

void SButtonSep::setup(JSNode* node) {
    Slot::setup(node);
    // The "id" child gives the gap's size; without it the size keeps what the constructor gave.
    if (JSNode* id = node ? node->child("id") : nullptr)
        m_size = id->getU32(m_size);
}

void SButtonSep::addView(IObjectPane* pane, void*, bool, Views&) {
    // fieldButtonGap fails when the pane has no button bar. The gap is then dropped, and only the
    // log and assertion mark it.
    if (fieldButtonGap(pane, m_size))
        return;
    logStream << "button gap without a button bar" << endl;
    DESCRIPTOR_ASSERT();
}

// --- packet ---

IConvertor* SPacket::createConvertor() {
    return textConvertor(0, 0xFFFFFFFFu, false);
}

IView* SPacket::createView(void* record, bool) {
    // The view's title is the slot's name, and it works over this record's value bytes.
    return fieldPacketView(string(nameOf(this)), valueIn(record), getConvertor());
}

// --- builders and keywords ---

SColumnAlias* scolumnAlias(char const* name) {
    // Each builder gives a new slot that the caller owns; the name is set only when not null.
    return named(new SColumnAlias, name);
}
SAlias* salias(char const* name) {
    return named(new SAlias, name);
}
SChangeRate* schangeRate(char const* name) {
    return named(new SChangeRate(SChangeRate::RATE), name);
}
SChangeRate* sbigChangeRate(char const* name) {
    return named(new SChangeRate(SChangeRate::BIG_RATE), name);
}
SChangeRate* sbigBitChangeRate(char const* name) {
    return named(new SChangeRate(SChangeRate::BIG_BIT_RATE), name);
}
SObjectType* sobjectType(char const* name) {
    return named(new SObjectType, name);
}
// A button gap takes a size instead of a name.
SButtonSep* sbuttonSep(unsigned int size) {
    return new SButtonSep(size);
}

Slot* columnAliasFromNode(JSNode* node) {
    return fromNode(scolumnAlias(nullptr), node);
}
Slot* aliasFromNode(JSNode* node) {
    return fromNode(salias(nullptr), node);
}
Slot* changeRateFromNode(JSNode* node) {
    return fromNode(schangeRate(nullptr), node);
}
Slot* bigChangeRateFromNode(JSNode* node) {
    return fromNode(sbigChangeRate(nullptr), node);
}
Slot* bigBitChangeRateFromNode(JSNode* node) {
    return fromNode(sbigBitChangeRate(nullptr), node);
}
Slot* objectTypeFromNode(JSNode* node) {
    return fromNode(sobjectType(nullptr), node);
}
Slot* buttonSepFromNode(JSNode* node) {
    // Starts from 0xFFFFFFFF, which an "id" key in the node replaces.
    return fromNode(sbuttonSep(0xFFFFFFFFu), node);
}
Slot* packetFromNode(JSNode* node) {
    return fromNode(new SPacket, node);
}
