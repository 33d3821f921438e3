// The wrapper slots: inner slot handling, the presence and negation bytes,
// their fields, convertors, views, filters and columns.
#include "gen/slot_wrappers.h"

#include "base/heap.h"
#include "base/stream.h"
#include "data/field_kinds.h"
#include "data/packer.h"
#include "values/convertor.h"
#include "values/enum_convertors.h"
#include "values/filter.h"
#include "values/filter_factories.h"
#include "views/view.h"
#include "values/wrapper_convertors.h"
#include "gen/composite_binders.h"
#include "gen/descriptor_error.h"
#include "gen/field_factory.h"
#include "gen/jsnode.h"
#include "gen/keyword.h"
#include "gen/slot_factory.h"
#include "gen/slot_field.h"
#include "gen/typedkey.h"
#include "gen/views.h"
#include "objwin/object_pane.h"
#include "uik/invariant.h"
#include "widgets/table_column.h"

namespace {

// The source name reported by the setInner checks when a wrapper is given a second inner slot.
char const WRAPPER_SOURCE[] = "gen/slots";

// A convertor made and dropped, to learn whether the slot has one.
bool hasConvertor(Slot* slot) {
    // createConvertor makes a new convertor rather than returning a kept one, so the result is
    // only tested here and never kept.
    IConvertor* made = slot->createConvertor();
    if (!made)
        return false;
    // Taking a reference and releasing it is how the made convertor is dropped; SOpt::createView
    // drops an unused defaults convertor the same way.
    made->addRef();
    made->release();
    return true;
}

// Text slots give their postfix label as for an editable field (readOnly false); other slots go
// through slotPostfix. SOpt passes this into its optional view instead of giving the pane a
// postfix.
string innerPostfix(Slot* inner) {
    ATextSlot* text = inner->asTextSlot();
    return text ? text->postfixLabel(false) : slotPostfix(inner, false);
}

// The derived presence field: loading, defaults, writing, presence and
// removal are the optional binder's; a value set or got through it is the
// presence byte, the value of the wrapper's own member, as every caller
// that copies values between slots of one member type hands it.
class PresenceField : public ForwardingField {
public:
    // Only set and get are replaced: they move the one presence byte at the wrapper's offset,
    // while every other call goes to the wrapped optional binder.
    PresenceField(IField* inner, Slot* wrapper) : ForwardingField(inner), m_wrapper(wrapper) {}
    void set(void* record, void const* value) override {
        valueAt<unsigned char>(m_wrapper, record) = *static_cast<unsigned char const*>(value);
    }
    void get(void const* record, void* out) override {
        *static_cast<unsigned char*>(out) = valueAt<unsigned char>(m_wrapper, record);
    }

private:
    Slot* m_wrapper;
};

// Reads the wrapper's "c": its first element makes the inner slot.
Slot* readInner(JSNode* node) {
    // A null node or a missing "c" yields null, which setInner ignores; any elements after the
    // first are not read.
    JSNode* list = node ? node->child("c") : nullptr;
    return list ? readFirstChild(list) : nullptr;
}

// Logs why a wrapper is left out and deletes it (and its inner slot).
Slot* leaveOut(Slot* wrapper, char const* why) {
    // The wrapper has not realized yet, so its inner slot is still its own and goes with it
    // through the WrapperBase destructor; null is returned so the keyword makes no slot.
    logStream << "wrapper <" << nameOf(wrapper) << "> " << why << endl;
    DESCRIPTOR_ASSERT();
    delete wrapper;
    return nullptr;
}

} // namespace

// --- WrapperBase ---

WrapperBase::~WrapperBase() {
    // After adopt the master holds the inner slot as the owner's child, so it is deleted here only
    // while it was never handed over.
    if (!m_adopted)
        delete m_inner;
}

void WrapperBase::adopt(SlotMaster* master, Slot* owner) {
    // Repeated calls and a missing inner slot do nothing, so the inner slot is added as a child at
    // most once.
    if (!m_inner || m_adopted)
        return;
    m_adopted = true;
    master->addChild(owner, m_inner);
}

// Example: owner at offset 8 and inner at 12 give a member at 4 of the inner's type. The temporary
// member from getMbr is destroyed once its type is copied.
member WrapperBase::innerRelative(Slot* owner) const {
    member inner = m_inner->getMbr();
    member m;
    init(m, m_inner->offset() - owner->offset(), inner.type);
    destroy(inner);
    return m;
}

// --- SOpt ---

SOpt::SOpt() : m_defPresence(0), m_showDefault(false), m_ownKey(true) {}

// The text-slot keys are read first. "id" is only remembered during the loop and applied after it,
// so "inv" takes effect wherever it appears among the keys.
void SOpt::setup(JSNode* node) {
    ATextSlot::setup(node);
    JSNode* idNode = nullptr;
    bool inv = false;
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        switch (leadWord(key)) {
        case keyWord("id"):
            idNode = child;
            break;
        case keyWord("def"):
            // Any nonzero "def" becomes 1, so the default presence is 0 or 1, never 2.
            m_defPresence = child->getU32(0) != 0 ? 1 : 0;
            break;
        case keyWord("inv"):
            inv = child->getU32(0) != 0;
            break;
        case keyWord("show"):
            // The switch matches only the lead word "show", so the full key is checked again for
            // "showdef".
            if (keyIs(key, "showdef"))
                m_showDefault = child->getU32(0) != 0;
            break;
        default:
            break;
        }
    }
    // Only a bool typed key is taken; any other "id" is ignored and leaves no presence key of the
    // wrapper's own.
    if (isTypedKey(idNode, KEY_BOOL))
        inv ? idInv(kx::bool_id(readTypedKey(idNode))) : id(kx::bool_id(readTypedKey(idNode)));
    setInner(readInner(node));
}

void SOpt::realize(SlotMaster* master) {
    // The wrapper's place is allocated first, so offset() below holds it. The size argument is 2
    // with showdef and 1 without, and the default argument is set when "def" made the presence 1.
    master->allocate(this, m_showDefault ? 2 : 1, m_defPresence != 0, false);
    // Taken only when no "id" gave the wrapper a key and the inner slot has one; m_ownKey false
    // then turns packsChildren and needsId off.
    if (m_inner && !getField() && m_inner->getField()) {
        // The presence follows the inner key: the inner field is packed
        // through the wrapper only.
        member presence = byteMember(offset());
        field(new PresenceField(createOptBinder(presence, m_inner), this));
        destroy(presence);
        m_ownKey = false;
    }
    // The inner slot is adopted before the wrapper's key is added.
    adopt(master, this);
    master->addKey(this, false, false);
}

member SOpt::getMbr() {
    return byteMember(offset());
}

// The inner value is reached relative to the presence byte. Example: presence at 20 and inner at
// 24 give the convertor a member at 4. Without an inner convertor there is none.
IConvertor* SOpt::createConvertor() {
    IConvertor* inner = m_inner ? m_inner->getConvertor() : nullptr;
    if (!inner)
        return nullptr;
    member rel = innerRelative(this);
    IConvertor* made = optionalConvertor(rel, inner, true);
    destroy(rel);
    return made;
}

// Unlike the convertor, the filter uses the presence byte's absolute member; null when the inner
// slot gives no filter.
IFilterFactory* SOpt::createFilterFor(IEnum* names) {
    IFilterFactory* inner = m_inner ? m_inner->createFilter(names) : nullptr;
    if (!inner)
        return nullptr;
    member presence = getMbr();
    IFilterFactory* made = optionalFilterFactory(presence, inner);
    destroy(presence);
    return made;
}

IView* SOpt::createView(IObjectPane* pane, void* record, bool ro, Views& views) {
    if (hasFlag(SLOT_NONPUBLIC) || !m_inner)
        return nullptr;
    // Both branches show or edit this byte together with the inner value.
    unsigned char* presence = &valueAt<unsigned char>(this, record);
    IView* view = nullptr;
    if (readOnly() || ro) {
        IConvertor* conv = m_inner->getConvertor();
        if (!conv)
            return nullptr;
        // The inner postfix is appended without the space textFieldView puts before a postfix.
        if (m_inner->postfix())
            conv = postfixConvertor(conv, string(m_inner->postfix()));
        view = fieldOptionalTextBoxView(getTitle(), presence, m_inner->valueIn(record), conv);
    } else {
        IConvertor* defaults = nullptr;
        // The defaults convertor is built only with showdef and an inner convertor, and is passed
        // with false where createConvertor passes true.
        if (m_showDefault && m_inner->getConvertor()) {
            member rel = innerRelative(this);
            defaults = optionalConvertor(rel, m_inner->getConvertor(), false);
            destroy(rel);
        }
        // The inner view is made through the form overload so the inner slot is also recorded in
        // views.
        IView* inner = m_inner->createView(pane, record, false, views);
        if (!inner) {
            if (defaults) {
                defaults->addRef();
                defaults->release();
            }
            return nullptr;
        }
        // The inner postfix goes into the optional view; addView below therefore hands the pane an
        // empty postfix.
        view = fieldOptionalValueView(presence, getTitle(), inner, innerPostfix(m_inner), defaults);
    }
    views.add(this, view);
    return view;
}

void SOpt::addView(IObjectPane* pane, void* record, bool ro, Views& views) {
    if (IView* view = createView(pane, record, ro, views))
        pane->addView(name(), view, string());
}

// The inner column is shown through the presence member; null when the inner slot has no column.
IColumn* SOpt::createColumn() {
    IColumn* inner = m_inner ? m_inner->createColumn() : nullptr;
    if (!inner)
        return nullptr;
    member presence = getMbr();
    IColumn* made = fieldConditionalColumn(presence, inner);
    destroy(presence);
    return made;
}

// Presence 0 gives an empty text; 1 and 2 both give the inner text.
string SOpt::toString(void* record) {
    if (!m_inner || valueAt<unsigned char>(this, record) == 0)
        return string();
    return m_inner->toString(record);
}

// The inner slot is the only text part; the text_parts walk counts through it.
void SOpt::textParts(CType*, vector<Slot*>& parts) {
    if (m_inner)
        parts.push_back(m_inner);
}

// Only the presence byte is set to its default; the inner value is left to the inner slot.
void SOpt::ctor(void* record) {
    valueAt<unsigned char>(this, record) = m_defPresence;
}

// Only the presence byte is copied from the same offset in the source record.
void SOpt::copy(void* record, void const* from) {
    valueAt<unsigned char>(this, record) = static_cast<unsigned char const*>(from)[offset()];
}

// A null inner slot is ignored; a second one fails the "!cont" assert.
void SOpt::setInner(Slot* inner) {
    if (!inner)
        return;
    if (m_inner)
        assertFailed("!cont", WRAPPER_SOURCE, __LINE__);
    m_inner = inner;
}

// The wrapper deletes the inner slot unless it is adopted, so the argument must have been made
// with new.
SOpt& SOpt::slot(ASlot& inner) {
    setInner(&inner);
    return *this;
}

// The presence byte is bound to the key through a bool element; idInv below uses the inverted
// element.
SOpt& SOpt::id(kx::bool_id key) {
    bindByte(this, [key](member const& m) { return createBoolElement(m, key); });
    return *this;
}

SOpt& SOpt::idInv(kx::bool_id key) {
    bindByte(this, [key](member const& m) { return createBoolInvElement(m, key); });
    return *this;
}

// --- SNot ---

void SNot::setup(JSNode* node) {
    // Only a bool typed "id" is taken; unlike SOpt there is no "inv", "def" or "showdef".
    ATextSlot::setup(node);
    JSNode* idNode = node ? node->child("id") : nullptr;
    if (isTypedKey(idNode, KEY_BOOL))
        id(kx::bool_id(readTypedKey(idNode)));
    setInner(readInner(node));
}

// The negation's place comes first: a master that realizes the inner value
// at once (a union's) must place it after, where the convertor's relative
// member finds it.
void SNot::realize(SlotMaster* master) {
    master->allocate(this, 1, false, false);
    if (m_inner) {
        adopt(master, this);
        // One field reads and writes both keys, the negation's and the
        // inner value's.
        if (m_inner->getField())
            field(createNotBinder(getField(), m_inner));
    }
    // The key is added after the inner slot is adopted and the combined field is set.
    master->addKey(this, false, false);
}

member SNot::getMbr() {
    return byteMember(offset());
}

// Example: negation at 10 and inner at 12 give the negation at 0 and the inner at 2, joined with
// an empty separator.
IConvertor* SNot::createConvertor() {
    if (!m_inner)
        return yesNoConvertor();
    // The inner value is found relative to the negation's place: an inner
    // slot without a place of its own (a union of several alternatives)
    // cannot be shown through it.
    if (m_inner->valueSize() == 0 || m_inner->offset() < offset())
        return nullptr;
    IConvertor* inner = m_inner->getConvertor();
    if (!inner)
        return nullptr;
    member negation = byteMember(0);
    member rel = innerRelative(this);
    IConvertor* made = doubleFieldConvertor(negation, negationConvertor(), rel, inner, string());
    destroy(negation);
    destroy(rel);
    return made;
}

// The negation byte's absolute member is joined with the inner filter; null when the inner slot
// has none.
IFilterFactory* SNot::createFilterFor(IEnum* names) {
    IFilterFactory* inner = m_inner ? m_inner->createFilter(names) : nullptr;
    if (!inner)
        return nullptr;
    member negation = getMbr();
    IFilterFactory* made = doubleFieldFilterFactory(negation, inner);
    destroy(negation);
    return made;
}

IView* SNot::createView(void* record, bool ro) {
    if (hasFlag(SLOT_NONPUBLIC))
        return nullptr;
    unsigned char* negation = &valueAt<unsigned char>(this, record);
    // Read-only shows the combined text from the wrapper's own convertor in one box.
    if (isReadOnly() || ro) {
        IConvertor* conv = getConvertor();
        if (!conv)
            return nullptr;
        if (postfix())
            conv = postfixConvertor(conv, string(postfix()));
        return fieldTextBoxView(getTitle(), negation, conv, getFieldWidth(), 0);
    }
    if (!m_inner)
        return fieldNotToggleViewNoText(getTitle(), negation);
    // The inner view is made without the view list, so the inner slot is not recorded by this
    // overload.
    IView* inner = m_inner->createView(record, false);
    return inner ? fieldNotToggleView(negation, inner) : nullptr;
}

IView* SNot::createView(IObjectPane* pane, void* record, bool ro, Views& views) {
    if (hasFlag(SLOT_NONPUBLIC))
        return nullptr;
    IView* view = nullptr;
    // Only an editable wrapper with an inner slot takes this path, so the inner view is made
    // through the form and recorded; every other case uses the plain overload.
    if (m_inner && !isReadOnly() && !ro) {
        IView* inner = m_inner->createView(pane, record, false, views);
        view = inner ? fieldNotToggleView(&valueAt<unsigned char>(this, record), inner) : nullptr;
    } else {
        view = createView(record, ro);
    }
    if (view)
        views.add(this, view);
    return view;
}

// Without an inner slot the column shows yes/no; with one, the negation text is joined directly
// before the inner column.
IColumn* SNot::createColumn() {
    member negation = getMbr();
    IColumn* inner = m_inner ? m_inner->createColumn() : nullptr;
    IColumn* made = nullptr;
    if (!inner)
        made = fieldTextColumn(negation, yesNoConvertor(), true);
    else
        made = fieldJoinedColumn(fieldTextColumn(negation, negationConvertor(), true), inner,
                                 string());
    destroy(negation);
    return made;
}

// Only the negation byte is copied.
void SNot::copy(void* record, void const* from) {
    valueAt<unsigned char>(this, record) = static_cast<unsigned char const*>(from)[offset()];
}

void SNot::setInner(Slot* inner) {
    if (!inner)
        return;
    if (m_inner)
        assertFailed("!cont", WRAPPER_SOURCE, __LINE__);
    m_inner = inner;
}

SNot& SNot::slot(ASlot& inner) {
    setInner(&inner);
    return *this;
}

SNot& SNot::id(kx::bool_id key) {
    bindByte(this, [key](member const& m) { return createBoolElement(m, key); });
    return *this;
}

// --- SPrefix ---

void SPrefix::setup(JSNode* node) {
    // The value-slot keys are read, not the text-slot keys.
    ASlot::setup(node);
    setInner(readInner(node));
}

void SPrefix::realize(SlotMaster* master) {
    // Nothing is allocated and no key is added: the shown value is the inner slot's own.
    adopt(master, this);
}

IConvertor* SPrefix::createConvertor() {
    IConvertor* inner = m_inner ? m_inner->getConvertor() : nullptr;
    if (!inner)
        return nullptr;
    // The inner slot's absolute member is used since the prefix has no place to be relative to;
    // isOptional lets an absent optional value show nothing.
    member m = m_inner->getMbr();
    IConvertor* made = prefixConvertor(m, inner, string(nameOf(this)), m_inner->isOptional());
    destroy(m);
    return made;
}

// Example: an inner text width of 10 gives 14; a non-text inner slot counts as 5, giving 9.
unsigned int SPrefix::getFieldWidth() {
    ATextSlot* text = m_inner ? m_inner->asTextSlot() : nullptr;
    return (text ? text->getFieldWidth() : 5) + 4;
}

void SPrefix::setInner(Slot* inner) {
    if (!inner)
        return;
    // A second inner slot is reported through toolkitAssert rather than assertFailed.
    if (m_inner)
        toolkitAssert(WRAPPER_SOURCE, __LINE__);
    m_inner = inner;
}

SPrefix& SPrefix::slot(ASlot& inner) {
    setInner(&inner);
    return *this;
}

// --- builders and keywords ---

SOpt* sopt(char const* name) {
    // Each builder passes its name to named, which is left unnamed when the name is null.
    return named(new SOpt, name);
}
SNot* snot(char const* name) {
    return named(new SNot, name);
}
SPrefix* sprefix(char const* name) {
    return named(new SPrefix, name);
}

// Checks run in order: an inner slot, then a presence key either of the wrapper's own "id" or of
// the inner slot, then an inner convertor.
Slot* optFromNode(JSNode* node) {
    SOpt* slot = sopt(nullptr);
    slot->setup(node);
    if (!slot->inner())
        return leaveOut(slot, "has no inner slot");
    if (!slot->getField() && !slot->inner()->getField())
        return leaveOut(slot, "has no key for its presence");
    if (!hasConvertor(slot->inner()))
        return leaveOut(slot, "has an inner slot without convertor");
    return slot;
}

// No key is required here, since without one the negation is still shown through its convertor.
Slot* notFromNode(JSNode* node) {
    SNot* slot = snot(nullptr);
    slot->setup(node);
    if (!slot->inner())
        return leaveOut(slot, "has no inner slot");
    if (!hasConvertor(slot->inner()))
        return leaveOut(slot, "has an inner slot without convertor");
    return slot;
}

// The same checks as for the negation, which together with the builders give each keyword a
// wrapper or nothing.
Slot* prefixFromNode(JSNode* node) {
    SPrefix* slot = sprefix(nullptr);
    slot->setup(node);
    if (!slot->inner())
        return leaveOut(slot, "has no inner slot");
    if (!hasConvertor(slot->inner()))
        return leaveOut(slot, "has an inner slot without convertor");
    return slot;
}
