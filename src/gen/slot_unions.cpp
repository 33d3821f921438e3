// The union and tuple slots: setup from descriptor nodes, the selector and
// its bindings, realization of the alternatives and parts, convertors,
// filters, views and columns.
#include "gen/slot_unions.h"

#include "base/stream.h"
#include "data/field_kinds.h"
#include "data/packer.h"
#include "values/alt_convertors.h"
#include "values/convertor.h"
#include "values/filter.h"
#include "views/view.h"
#include "values/wrapper_convertors.h"
#include "gen/combined_enum.h"
#include "gen/composite_binders.h"
#include "gen/descriptor_error.h"
#include "gen/enum_holder.h"
#include "gen/field_factory.h"
#include "gen/jsnode.h"
#include "gen/keyword.h"
#include "gen/slot_factory.h"
#include "gen/slot_field.h"
#include "gen/typedkey.h"
#include "gen/union_slot_master.h"
#include "gen/views.h"
#include "uik/enumeration.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Marks a default that was not given; realize replaces it with the alternative count.
unsigned int const NONE = 0xFFFFFFFFu;
unsigned int const MIN_UNION_WIDTH = 5;
char const DEFAULT_SEPARATOR[] = "/";

// An optional slot's convertor comes back wrapped so that its none value shows blank; any other
// slot's convertor, or null, comes back as it is.
IConvertor* blankWhenNone(Slot* slot) {
    IConvertor* conv = slot->getConvertor();
    return conv && slot->isOptional() ? noneBlankConvertor(conv) : conv;
}

// Slots that are not text slots count as width 0, so they never widen a union or tuple.
unsigned int widthOf(Slot* slot) {
    ATextSlot* text = slot->asTextSlot();
    return text ? text->getFieldWidth() : 0;
}

// The old text is released with free, so each text given must be one free can release, or null;
// the place then owns it.
void replaceText(char*& place, char* text) {
    free(place);
    place = text;
}

} // namespace

// --- SUnion ---

SUnion::SUnion()
    : m_single(false), m_def(NONE), m_resolveAddr(false), m_strict(false), m_selectorField(nullptr),
      m_handedOver(false) {}

SUnion::~SUnion() {
    // With a selector the alternatives, and the slots they handed over while
    // realizing under the union, never join the type: the union owns them.
    if (m_selectorField && !m_children.empty()) {
        // m_children already holds each alternative, pushed before it realized, so walking
        // m_alternatives as well would delete them twice.
        for (Slot* child : m_children)
            delete child;
    } else if (m_selectorField || !m_handedOver) {
        // A selector union that never realized has no children yet and still owns its
        // alternatives; without a selector they are owned only until realize hands them to the
        // master.
        for (Slot* alternative : m_alternatives)
            delete alternative;
    }
    // Balances the addRef taken in bindSelector.
    if (m_selectorField)
        m_selectorField->release();
}

void SUnion::setup(JSNode* node) {
    ATextSlot::setup(node);
    JSNode* children = nullptr;
    JSNode* mapping = nullptr;
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        // Keys are dispatched on their lead word, and the longer keys are then confirmed with
        // keyIs; "id", "def" and "c" act on the lead match alone.
        switch (leadWord(key)) {
        case keyWord("id"):
            // A u32 or bool typed key binds the selector and makes the union single; an "id" of
            // any other type is ignored.
            if (isTypedKey(child, KEY_U32))
                id(kx::u32_id(readTypedKey(child)));
            else if (isTypedKey(child, KEY_BOOL))
                id(kx::bool_id(readTypedKey(child)));
            break;
        case keyWord("sing"):
            // Only switches single on: a zero here never undoes a selector bound by "id".
            if (keyIs(key, "single") && child->getU32(0) != 0)
                m_single = true;
            break;
        case keyWord("def"):
            // Without a readable number the default stays NONE.
            m_def = child->getU32(NONE);
            break;
        case keyWord("reso"):
            if (keyIs(key, "resolvaddr"))
                m_resolveAddr = child->getU32(0) != 0;
            break;
        case keyWord("stri"):
            if (keyIs(key, "strict"))
                m_strict = child->getU32(0) != 0;
            break;
        case keyWord("c"):
            // Only the node is kept, so a later "c" or "mapping" replaces an earlier one; both are
            // read after the loop.
            children = child;
            break;
        case keyWord("mapp"):
            if (keyIs(key, "mapping"))
                mapping = child;
            break;
        default:
            break;
        }
    }
    vector<Slot*> made;
    readChildList(children, made);
    // A mapping that is not an array gives no selector values.
    JSNode* value = mapping && mapping->type == JSNode::ARRAY ? mapping->firstChild() : nullptr;
    for (Slot* slot : made) {
        unsigned int position = m_alternatives.size();
        m_alternatives.push_back(slot);
        // Each alternative takes the next mapping element, or its own position once the mapping
        // runs out: three alternatives with mapping [5, 7] get 5, 7 and 2.
        m_selectorValues.push_back(value ? value->getU32(0) : position);
        if (value)
            value = value->next;
    }
}

template <class Key> SUnion& SUnion::bindSelector(Key key) {
    // The selector is a plain 4-byte value read through its own element over the key.
    ValueMember value(mbr_type_generic(sizeof(unsigned int)));
    // Rebinding releases the earlier selector, so only the last id stays bound.
    if (m_selectorField)
        m_selectorField->release();
    m_selectorField = slotField(this, createU32Element(value.m, key));
    m_selectorField->addRef();
    m_single = true;
    return *this;
}

SUnion& SUnion::id(kx::u32_id key) {
    return bindSelector(key);
}

SUnion& SUnion::id(kx::bool_id key) {
    return bindSelector(key);
}

SUnion& SUnion::add(unsigned int selectorValue, ATextSlot& alternative) {
    m_alternatives.push_back(&alternative);
    m_selectorValues.push_back(selectorValue);
    return *this;
}

SUnion& SUnion::add(ATextSlot& alternative) {
    // The value is the position: a third alternative added this way gets 2, whatever values
    // earlier ones took.
    return add(m_alternatives.size(), alternative);
}

bool SUnion::bindSingle() {
    // There is nothing to bind unless the union is single, and a keyed selector already binds
    // itself.
    if (!m_single || m_selectorField)
        return true;
    for (Slot* alternative : m_alternatives) {
        // A first-present union finds its alternative through that alternative's own key, so each
        // one needs a field; the first one without a field fails the whole union.
        if (!alternative->getField()) {
            logStream << "union " << nameOf(this) << ": alternative " << nameOf(alternative)
                      << " has no id" << endl;
            DESCRIPTOR_ASSERT();
            return false;
        }
    }
    field(createUnionBinder(this, m_alternatives));
    return true;
}

void SUnion::realize(SlotMaster* master) {
    // With positions as selector values, the default names no alternative: three alternatives
    // default to 3.
    if (m_def == NONE)
        m_def = m_alternatives.size();
    // A single union keeps its selector as 4 bytes in the record.
    if (m_single)
        master->allocate(this, sizeof(unsigned int), true, false);
    if (m_selectorField) {
        for (unsigned int i = 0; i < m_alternatives.size(); ++i) {
            // Made fresh for each alternative, so each key collected maps only to that
            // alternative's selector value.
            vector<Slot*> keys;
            UnionSlotMaster proxy(master, &keys, &m_children);
            // Pushed before realizing, so the destructor deletes it along with the slots the proxy
            // collects into m_children.
            m_children.push_back(m_alternatives[i]);
            m_alternatives[i]->realize(&proxy);
            for (Slot* keyed : keys)
                m_mapping.add(m_selectorValues[i], keyed);
        }
        // The keyed binder copies the mapping: it is made once it is whole.
        field(createUnionKeyBinder(this, m_mapping, m_selectorField));
        master->addKey(this, readOnly(), optional());
        return;
    }
    if (m_single)
        master->addKey(this, readOnly(), optional());
    // From here the master owns the alternatives, and the destructor leaves them alone.
    m_handedOver = true;
    for (Slot* alternative : m_alternatives)
        master->addChild(this, alternative);
}

void SUnion::innerSlots(vector<Slot*>& out) {
    for (Slot* alternative : m_alternatives)
        out.push_back(alternative);
    for (Slot* member : m_children)
        out.push_back(member);
}

void SUnion::dropCache() {
    // Cascades to the alternatives, but not to m_children.
    ATextSlot::dropCache();
    for (Slot* alternative : m_alternatives)
        alternative->dropCache();
}

member SUnion::getMbr() {
    member m;
    // A single union's member is its 4-byte selector; otherwise the member has no type.
    init(m, offset(), m_single ? mbr_type_generic(sizeof(unsigned int)) : nullptr);
    return m;
}

IConvertor* SUnion::createConvertor() {
    vector<member> members;
    vector<Reference<IConvertor>> convertors;
    vector<unsigned int> values;
    // The alternatives' values lie at their own places in the record, after
    // the union's selector; the convertor is handed the union's value, so
    // their members are relative to it. An alternative whose value does not
    // lie there (one without a value of its own, or a tuple of several
    // parts) cannot be shown through the union and is left out.
    for (unsigned int i = 0; i < m_alternatives.size(); ++i) {
        Slot* alternative = m_alternatives[i];
        // Held at once: an optional alternative's wrapper is new, and one
        // left out would leak it.
        Reference<IConvertor> conv(blankWhenNone(alternative));
        if (!conv || alternative->offset() < offset() || alternative->valueSize() == 0)
            continue;
        member m = alternative->getMbr();
        // Made relative to the union's value: a union at offset 8 and an alternative at 12 give
        // member offset 4.
        m.offset = alternative->offset() - offset();
        members.push_back(m);
        convertors.push_back(conv);
        // Values are taken by index i, so they stay paired with the kept alternatives even when
        // others are skipped.
        values.push_back(m_selectorValues[i]);
    }
    IConvertor* conv;
    if (m_single) {
        member selector;
        // The selector lies at offset 0 of the union's value and is handed over together with the
        // values paired with each convertor.
        init(selector, 0, mbr_type_generic(sizeof(unsigned int)));
        conv = altConvertor(selector, members, convertors, values);
        destroy(selector);
    } else {
        // Without a selector no value names the alternative, so the convertor gets only the
        // members and convertors.
        conv = altConvertor(members, convertors);
    }
    for (member& m : members)
        destroy(m);
    return conv;
}

IFilterFactory* SUnion::createFilterFor(IEnum*) {
    vector<Reference<IFilterFactory>> factories;
    bool any = false;
    for (Slot* alternative : m_alternatives) {
        IFilterFactory* factory = alternative->getFilterFactory();
        any = any || factory;
        // Null factories are kept so that positions stay paired with m_selectorValues.
        factories.push_back(Reference<IFilterFactory>(factory));
    }
    // There is no filter at all when no alternative has one.
    if (!any)
        return nullptr;
    if (m_single) {
        SlotMember selector(this);
        // A single union filters through its selector member, paired with each alternative's
        // selector value.
        return altSelectFilterFactory(selector.m, factories, m_selectorValues);
    }
    vector<member> members;
    vector<Reference<IConvertor>> convertors;
    for (Slot* alternative : m_alternatives) {
        // Here every alternative takes part, including those whose factory was null.
        members.push_back(alternative->getMbr());
        convertors.push_back(Reference<IConvertor>(alternative->getConvertor()));
    }
    IFilterFactory* factory = altFilterFactory(members, convertors, factories);
    for (member& m : members)
        destroy(m);
    return factory;
}

IEnum* SUnion::joinedEnum(void* record, IObjectPane* pane) {
    IEnum* joined = nullptr;
    for (Slot* alternative : m_alternatives) {
        ATextSlot* text = alternative->asTextSlot();
        if (!text || !text->values())
            continue;
        // With a pane, the names come from the record-dependent enumeration.
        IEnum* names = pane ? text->values()->getEnum(record, pane) : text->values()->getEnum();
        // Enumerations are combined pairwise, one alternative at a time; the result is null when
        // no text alternative has values.
        joined = joined ? combineEnums(joined, names) : names;
    }
    return joined;
}

IView* SUnion::viewOver(IEnum* joined, void* record, bool ro) {
    // Read-only views skip the combo and address editors.
    if (readOnly() || ro)
        return ATextSlot::createView(record, ro);
    void* value = valueIn(record);
    if (joined) {
        // An editable union with names gets a combo box over its own value, with m_strict passed
        // through.
        IView* view = fieldComboView(getTitle(), value, getConvertor(), joined, true,
                                     getFieldWidth(), m_strict, false);
        return optional() ? optionalFieldView(getTitle(), value, getConvertor(), view) : view;
    }
    // The address editor applies only when no alternative has names; it reads the value as an
    // unsigned int.
    if (m_resolveAddr)
        return fieldIPAddressView(getTitle(), static_cast<unsigned int*>(value), getConvertor());
    return ATextSlot::createView(record, ro);
}

IView* SUnion::createView(void* record, bool ro) {
    // Names are gathered only for editable views; the reference releases them once the view is
    // made.
    Reference<IEnum> joined(readOnly() || ro ? nullptr : joinedEnum(record, nullptr));
    return viewOver(joined, record, ro);
}

IView* SUnion::createView(IObjectPane* pane, void* record, bool ro, Views& views) {
    Reference<IEnum> joined(readOnly() || ro ? nullptr : joinedEnum(record, pane));
    IView* view = viewOver(joined, record, ro);
    // Only a view that was made is recorded.
    if (view)
        views.add(this, view);
    return view;
}

void SUnion::addView(IObjectPane* pane, void* record, bool ro, Views& views) {
    // An editable non-single union whose alternatives before the last are all read-only shows the
    // last alternative's own editable row instead: [ro, ro, editable] gives the third one's view.
    // A lone alternative always qualifies.
    if (!readOnly() && !ro && !m_single && !m_alternatives.empty()) {
        bool othersReadOnly = true;
        for (unsigned int i = 0; i + 1 < m_alternatives.size(); ++i)
            othersReadOnly = othersReadOnly && m_alternatives[i]->isReadOnly();
        if (othersReadOnly) {
            m_alternatives[m_alternatives.size() - 1]->addView(pane, record, false, views);
            return;
        }
    }
    ATextSlot::addView(pane, record, ro, views);
}

void SUnion::ctor(void* record) {
    // Only a single union has a selector in the record; it starts as the default.
    if (!m_single)
        return;
    *static_cast<unsigned int*>(valueIn(record)) = m_def;
}

void SUnion::copy(void* record, void const* from) {
    // from is a whole record, and the selector is read at the union's offset in it; non-single
    // unions copy nothing here.
    if (m_single)
        memcpy(valueIn(record), static_cast<unsigned char const*>(from) + offset(),
               sizeof(unsigned int));
}

unsigned int SUnion::getFieldWidth() {
    // The widest text alternative, but at least 5: widths 3 and 11 give 11, and widths 2 and 4
    // give 5.
    unsigned int width = MIN_UNION_WIDTH;
    for (Slot* alternative : m_alternatives)
        if (widthOf(alternative) > width)
            width = widthOf(alternative);
    return width;
}

// --- STuple ---

STuple::STuple()
    : m_sep(nullptr), m_separate(false), m_compact(false), m_leftAligned(true), m_prefix(nullptr),
      m_handedOver(false) {
    // The tuple's field is a binder over m_parts, made before any part is added.
    field(createTupleBinder(&m_parts));
}

STuple::~STuple() {
    // Both texts may be null, which free accepts.
    free(m_sep);
    free(m_prefix);
    // Parts handed to the master, or borrowed through borrowParts, are left alone.
    if (!m_handedOver)
        for (Slot* part : m_parts)
            delete part;
}

void STuple::setup(JSNode* node) {
    ATextSlot::setup(node);
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        // Keys are matched exactly. "sep" and "prefix" replace earlier text, a nonzero "right"
        // sets right alignment, and each "c" appends parts.
        if (keyIs(key, "sep"))
            replaceText(m_sep, child->dupString());
        else if (keyIs(key, "separate"))
            m_separate = child->getU32(0) != 0;
        else if (keyIs(key, "compact"))
            m_compact = child->getU32(0) != 0;
        else if (keyIs(key, "right"))
            m_leftAligned = child->getU32(0) == 0;
        else if (keyIs(key, "prefix"))
            replaceText(m_prefix, child->dupString());
        else if (keyIs(key, "c"))
            readChildList(child, m_parts);
    }
}

STuple& STuple::add(Slot& part) {
    m_parts.push_back(&part);
    return *this;
}

void STuple::setSeparator(char const* text) {
    // The text is copied; null returns to the default "/".
    replaceText(m_sep, text ? strdup(text) : nullptr);
}

string STuple::separator() const {
    return string(m_sep ? m_sep : DEFAULT_SEPARATOR);
}

void STuple::realize(SlotMaster* master) {
    m_handedOver = true;
    for (Slot* part : m_parts)
        master->addChild(this, part);
}

member STuple::getMbr() {
    // A tuple of one part is that part, so it shares the part's member; other tuples get an empty
    // member.
    if (m_parts.size() == 1)
        return m_parts[0]->getMbr();
    member m;
    init(m);
    return m;
}

void STuple::followPart() {
    // A tuple of one part is that part: its value is the part's. Tuples of
    // more parts keep offset 0, so that their convertor is handed the
    // record and reads the parts at their own offsets.
    // The part settles its own place first (a tuple in a tuple follows its
    // own part), so that the two never disagree about where the value is.
    if (m_parts.size() == 1) {
        m_parts[0]->getConvertor();
        setOffset(m_parts[0]->offset());
    }
}

IConvertor* STuple::createConvertor() {
    followPart();
    unsigned int count = m_parts.size();
    if (count == 0)
        return nullptr;
    // With one part, the result is the part's own convertor, with no tuple prefix.
    if (count == 1)
        return m_parts[0]->getConvertor();
    // A part's postfix text is appended by a wrapper around its blank-when-none convertor.
    auto withPostfix = [](Slot* part) -> IConvertor* {
        IConvertor* conv = blankWhenNone(part);
        if (conv && part->postfix())
            conv = postfixConvertor(conv, string(part->postfix()));
        return conv;
    };
    // The text is built from the end: the last two parts join first, then each earlier part is
    // joined in front, so A, B and C give A/B/C with the default separator.
    Slot* before = m_parts[count - 2];
    Slot* last = m_parts[count - 1];
    IConvertor* first = withPostfix(before);
    IConvertor* second = withPostfix(last);
    IConvertor* joined;
    if (first && second) {
        SlotMember a(before), b(last);
        joined = doubleFieldConvertor(a.m, first, b.m, second, separator());
    } else if (first || second) {
        // One of the two alone still reads its value at its own place: the
        // tuple's convertor is handed the record.
        Slot* part = first ? before : last;
        SlotMember at(part);
        joined = prefixConvertor(at.m, first ? first : second, string(), false);
    } else {
        joined = nullptr;
    }
    // i runs from count − 3 down to 0; with two parts the loop never runs.
    for (unsigned int i = count - 2; i-- > 0;) {
        // Held here: an optional part's wrapper is new, and nothing else
        // takes it when the parts after it gave no convertor.
        Reference<IConvertor> conv(blankWhenNone(m_parts[i]));
        // A part without a convertor is left out, and once joined is null every earlier part is
        // dropped too: if B and C give none, then A, B and C give no convertor.
        if (!conv || !joined)
            continue;
        SlotMember part(m_parts[i]);
        member whole;
        init(whole);
        // whole is an untyped member at offset 0, so the joined convertor still receives the
        // record.
        joined = doubleFieldConvertor(part.m, conv, whole, joined, separator());
        destroy(whole);
    }
    if (joined && m_prefix) {
        member whole;
        init(whole);
        // The prefix goes once, in front of the whole text.
        joined = prefixConvertor(whole, joined, string(m_prefix), false);
        destroy(whole);
    }
    return joined;
}

IView* STuple::createView(void* record, bool ro) {
    followPart();
    // followPart runs first, so the offset is settled even when no view is made.
    if (hasFlag(SLOT_NONPUBLIC))
        return nullptr;
    // Side-by-side editing applies only to exactly two parts; otherwise the tuple shows as one
    // text field.
    if (m_separate && m_parts.size() == 2) {
        IView* first = m_parts[0]->createView(record, ro);
        IView* second = m_parts[1]->createView(record, ro);
        if (!first || !second) {
            // The half that was made is not placed: free it.
            Reference<IView> drop(first ? first : second);
            return nullptr;
        }
        // Compact pairs flow together and honour the alignment read from "right".
        return m_compact ? fieldFlowPairView(getTitle(), first, second, separator(), m_leftAligned)
                         : fieldPairView(getTitle(), first, second, separator());
    }
    return ATextSlot::createView(record, ro);
}

IView* STuple::createView(IObjectPane* pane, void* record, bool ro, Views& views) {
    followPart();
    if (hasFlag(SLOT_NONPUBLIC))
        return nullptr;
    IView* view;
    if (m_separate && m_parts.size() == 2) {
        // A half records its nested views too: all go with it on failure.
        Views saved(views);
        IView* first = m_parts[0]->createView(pane, record, ro, views);
        IView* second = m_parts[1]->createView(pane, record, ro, views);
        if (!first || !second) {
            // The half that was made is not placed: forget it and free it.
            views = saved;
            Reference<IView> drop(first ? first : second);
            return nullptr;
        }
        view = m_compact ? fieldFlowPairView(getTitle(), first, second, separator(), m_leftAligned)
                         : fieldPairView(getTitle(), first, second, separator());
    } else {
        view = ATextSlot::createView(record, ro);
    }
    if (view)
        views.add(this, view);
    return view;
}

void STuple::addColumn(ITablePane* pane) {
    followPart();
    // A width of -1 adds no column, neither for the tuple nor for its parts.
    if (width() == -1)
        return;
    if (m_separate) {
        // Separate tuples give each part its own column.
        for (Slot* part : m_parts)
            part->addColumn(pane);
        return;
    }
    Slot::addColumn(pane);
}

unsigned int STuple::getFieldWidth() {
    unsigned int width = 0;
    for (Slot* part : m_parts)
        width += widthOf(part);
    // The parts' widths plus one between each pair: widths 5, 8 and 3 give 16 + 2 = 18.
    return width + (m_parts.empty() ? 0 : m_parts.size() - 1);
}

SUnion* sunion(char const* name) {
    return named(new SUnion, name);
}

STuple* stuple(char const* name) {
    return named(new STuple, name);
}

Slot* unionFromNode(JSNode* node) {
    // Setup runs first and then bindSingle; a union that fails to bind is deleted, and null is
    // returned.
    SUnion* slot = sunion(nullptr);
    slot->setup(node);
    if (slot->bindSingle())
        return slot;
    delete slot;
    return nullptr;
}

Slot* tupleFromNode(JSNode* node) {
    return fromNode(stuple(nullptr), node);
}
