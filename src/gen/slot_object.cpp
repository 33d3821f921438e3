// The nested-object slot (see slot_object.h).
#include "gen/slot_object.h"

#include "base/stream.h"
#include "data/held_bytes.h"
#include "data/object.h"
#include "views/view.h"
#include "gen/container_item.h"
#include "gen/descriptor_error.h"
#include "gen/field_factory.h"
#include "gen/jsnode.h"
#include "gen/object_binders.h"
#include "gen/secret_log_keys.h"
#include "gen/slot_factory.h"
#include "gen/slot_field.h"
#include "gen/slot_object_owner.h"
#include "gen/slot_object_view.h"
#include "gen/typedkey.h"
#include "gen/views.h"
#include "objwin/object_pane.h"

namespace {

// A type's records are its objects: the object that holds a record's value.
IObject* objectOfRecord(void* record) {
    return reinterpret_cast<IObject*>(record);
}

} // namespace

SObject::SObject() : m_type(citem(nullptr)), m_inObject(false) {}

SObject::~SObject() {
    m_type->release();
    delete m_type;
}

SObject* sobject(char const* name) {
    return named(new SObject, name);
}

SObject& SObject::add(Slot& slot) {
    m_type->add(slot);
    return *this;
}

SObject& SObject::add(SlotCondition& condition) {
    m_type->add(condition);
    return *this;
}

Slot* SObject::lookupSlot(char const* name) {
    return m_type->slot(name);
}

void* SObject::remap(void* record) {
    return CType::recordOf(nestedIn(record));
}

SObject& SObject::id(kx::message_id key) {
    ValueMember nested(mbr_type_generic(sizeof(IObject*)));
    field(slotField(this, createNestedObjectBinder(nested.m, key)));
    return *this;
}

void SObject::setup(JSNode* node) {
    Slot::setup(node);
    if (!node)
        return;
    JSNode* key = node->child("id");
    // An "id" of another letter binds nothing: the fields then go flat.
    if (isTypedKey(key, KEY_MESSAGE))
        id(kx::message_id(readTypedKey(key)));
    readIntoType(node->child("c"), *m_type);
}

void SObject::realize(SlotMaster* master) {
    if (!getField()) {
        ValueMember nested(mbr_type_generic(sizeof(IObject*)));
        field(slotField(this, createFlatObjectBinder(nested.m)));
    }
    CType* enclosing = master->getCType();
    m_inObject = enclosing && static_cast<SlotMaster*>(enclosing) == master;
    if (!m_type->realized()) {
        if (enclosing && enclosing->path())
            m_type->setPath(copyPath(enclosing->path()));
        else
            m_type->keepPacker();
        // The inner item has no device object of its own to hold: it needs
        // the path only for its packer, so the plain type's realization.
        m_type->nestInRecord();
        if (!m_type->CType::realize() && enclosing) {
            logStream << "object <" << nameOf(this) << "> has a broken inner type" << endl;
            DESCRIPTOR_ASSERT();
            enclosing->refuse();
        }
    }
    master->allocate(this, sizeof(IObject*), true, true);
    master->addKey(this, false, false);
}

void SObject::registerKindSecrets(unsigned int container, unsigned int depth) {
    vector<unsigned int> nested;
    nestedMessageKeys(getField(), nested);
    if (nested.empty())
        nested.push_back(container);
    for (unsigned int key : nested)
        for (unsigned int i = 0; i < m_type->slotCount(); ++i)
            if (Slot* slot = m_type->slotAt(i))
                slot->registerLogSecrets(key, depth + 1);
}

void SObject::dropCache() {
    Slot::dropCache();
    m_type->release();
}

IObject* SObject::nestedIn(void* record) {
    return valueAt<IObject*>(this, record);
}

void SObject::ctor(void* record) {
    IObject* nested = m_type->create();
    // The record holds the owner, which holds the object and is its owner.
    createNestedObjectOwner(nested, m_inObject ? objectOfRecord(record) : nullptr)->addRef();
    valueAt<IObject*>(this, record) = nested;
}

void SObject::dtor(void* record) {
    IObject*& nested = valueAt<IObject*>(this, record);
    if (!nested)
        return;
    NestedObjectOwner* owner = static_cast<NestedObjectOwner*>(nested->getOwner());
    nested = nullptr;
    // A form may still hold the owner: it must not reach the record.
    owner->detach();
    owner->release();
}

unsigned long long SObject::heldBytes(void* record) {
    // The nested object is part of this one.
    IObject* nested = valueAt<IObject*>(this, record);
    return nested ? nested->footprint() : 0;
}

void SObject::copy(void* record, void const* from) {
    IObject* target = nestedIn(record);
    IObject* source = nestedIn(const_cast<void*>(from));
    if (!target || !source || target == source)
        return;
    unsigned char* to = CType::recordOf(target);
    unsigned char* in = CType::recordOf(source);
    for (unsigned int i = 0; i < m_type->slotCount(); ++i)
        if (Slot* slot = m_type->slotAt(i))
            slot->copy(to, in);
}

void SObject::addView(IObjectPane* pane, void* record, bool readOnly, Views& views) {
    IObject* nested = nestedIn(record);
    if (!nested || m_type->refused())
        return;
    // A heading row above the nested fields, as a group layout without a
    // switch has; it is no field of its own and goes with the group view.
    string title = getTitle();
    Reference<IView> heading(title.empty() ? nullptr : fieldHeadingView(title));
    if (heading)
        pane->addView(nullptr, heading.get(), string());
    Views members(m_type->slotCount());
    members.showUnsetAsEmpty(views.unsetShownEmpty());
    IObject* previous = pane->setObject(nested);
    m_type->addViews(pane, nested, readOnly, members);
    // Back on the outer object first, so that the group view is found
    // under the slot's name among the outer object's fields.
    pane->setObject(previous);
    IView* group = objectView(heading.get(), members);
    views.add(this, group);
    pane->addView(name(), group, string());
}

Slot* objectFromNode(JSNode* node) {
    SObject* slot = new SObject;
    slot->setup(node);
    return slot;
}
