// The status slots: the status object per record (found, polled or joined
// by id) and the status bar's fields.
#include "gen/slot_status.h"

#include "base/message.h"
#include "base/stream.h"
#include "data/object.h"
#include "data/object_holder.h"
#include "data/object_map.h"
#include "data/packer.h"
#include "views/view.h"
#include "values/wrapper_convertors.h"
#include "gen/container_item.h"
#include "gen/container_map.h"
#include "gen/ctype.h"
#include "gen/descriptor_error.h"
#include "gen/enum_holder.h"
#include "gen/generic_packer.h"
#include "gen/jsnode.h"
#include "gen/slot_factory.h"
#include "gen/slot_field.h"
#include "gen/views.h"
#include "objwin/object_pane.h"
#include "objwin/object_window.h"
#include "objwin/table_pane.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

namespace {

IObject* objectOf(void* record) {
    return reinterpret_cast<IObject*>(record);
}

// The status map whose columns a table is being given; null while the
// table's own rows are. A status among a status type's fields joins its
// own map and then hands the table back to this one: "none" there would
// have the enclosing type's later columns read the table's rows, whose
// records are shorter than the status objects' they were laid out in.
ObjectMap* joinedMap = nullptr;

// The first slot at or inside this one whose table part acts on the
// table's own rows, or null.
Slot* rowActorAt(Slot* slot, unsigned int depth) {
    if (slot->actsOnRows())
        return slot;
    vector<Slot*> inner;
    if (depth < DESCRIPTOR_MAX_DEPTH)
        slot->innerSlots(inner);
    for (Slot* held : inner)
        if (Slot* actor = rowActorAt(held, depth + 1))
            return actor;
    return nullptr;
}

// A status type joined to a table adds its columns to the table of other
// objects: a field that acts on the rows would read them with the status
// type's layout.
Slot* rowActorIn(CType* type) {
    for (unsigned int i = 0; i < type->slotCount(); ++i)
        if (Slot* slot = type->slotAt(i))
            if (Slot* actor = rowActorAt(slot, 0))
                return actor;
    return nullptr;
}

// A field's title for the status line: its name and ": ".
string titled(ASlot* field) {
    return string(field->name()) + ": ";
}

} // namespace

// ---------------------------------------------------------------- SStatus

SStatus::SStatus()
    : m_type(cmap(nullptr)), m_path(nullptr), m_command(STATUS_POLL_COMMAND),
      m_getAllCommand(STATUS_NO_COMMAND), m_autoRefresh(STATUS_DEFAULT_REFRESH_MS) {
    m_type->readOnly(true);
}

SStatus::~SStatus() {
    delete m_type;
    free(m_path);
}

void SStatus::setup(JSNode* node) {
    Slot::setup(node);
    if (JSNode* hops = node->child("path")) {
        free(m_path);
        m_path = pathFromNode(hops);
    }
    if (JSNode* command = node->child("cmd"))
        m_command = command->getU32(STATUS_POLL_COMMAND);
    if (JSNode* command = node->child("cmdgetall"))
        m_getAllCommand = command->getU32(STATUS_NO_COMMAND);
    if (JSNode* refresh = node->child("autorefresh"))
        m_autoRefresh = refresh->getU32(STATUS_DEFAULT_REFRESH_MS);
    readIntoType(node->child("c"), *m_type);
}

void SStatus::setPath(unsigned int const* path) {
    free(m_path);
    m_path = copyPath(path);
}

void SStatus::realize(SlotMaster* master) {
    if (!m_path) {
        CType* enclosing = master->getCType();
        setPath(enclosing ? enclosing->path() : nullptr);
    }
    master->allocate(this, sizeof(IObject*), true, true);
    if (m_type->realized())
        return;
    m_type->setPath(copyPath(m_path));
    if (m_getAllCommand != STATUS_NO_COMMAND)
        m_type->getAllCommand(m_getAllCommand);
    if (m_autoRefresh != 0)
        m_type->autoRefresh(m_autoRefresh).refreshFilter(0);
    if (!m_type->realize())
        return;
    if (m_getAllCommand == STATUS_NO_COMMAND)
        return;
    if (Slot* actor = rowActorIn(m_type)) {
        logStream << "status <" << nameOf(this) << ">: <" << nameOf(actor)
                  << "> acts on the table's rows" << endl;
        DESCRIPTOR_REFUSE(master);
        return;
    }
    // The map of the status objects, read as a table.
    m_type->init();
}

ObjectMap* SStatus::startedMap() {
    if (m_getAllCommand == STATUS_NO_COMMAND || !m_type->realized())
        return nullptr;
    return m_type->getModel();
}

void SStatus::ctor(void* record) {
    heldIn(record) = nullptr;
}

void SStatus::dtor(void* record) {
    IObject*& held = heldIn(record);
    if (held)
        held->release();
    held = nullptr;
}

void* SStatus::remap(void* record) {
    IObject*& held = heldIn(record);
    IObject* owner = objectOf(record);
    if (owner->hasID() && m_getAllCommand != STATUS_NO_COMMAND && (!held || !held->hasID())) {
        ObjectMap* map = startedMap();
        IObject* status = map ? map->getOrCreate(owner->getID()) : nullptr;
        if (status) {
            status->addRef();
            if (held)
                held->release();
            held = status;
            // Without polling the object is read once, on its own.
            if (m_autoRefresh == 0)
                map->refresh(status, 0);
        }
    }
    if (!held) {
        held = m_type->create();
        held->addRef();
    }
    return CType::recordOf(held);
}

Slot* SStatus::lookupSlot(char const* name) {
    return m_type->slot(name);
}

void SStatus::addView(IObjectPane* pane, void* record, bool readOnly, Views&) {
    if (!m_type->realized() || m_type->refused())
        return;
    IObject* status = objectOf(remap(record));
    // A row the device does not hold has no status yet: its fields show
    // nothing until the device gives them (the pane polls once the row is
    // added).
    Views fields(m_type->slotCount());
    fields.showUnsetAsEmpty(isNewRow(objectOf(record)));
    if (m_autoRefresh == 0) {
        IObject* previous = pane->setObject(status);
        m_type->addViews(pane, status, readOnly, fields);
        pane->setObject(previous);
        return;
    }
    // The form's holder becomes the polled object's owner: an object that
    // has one (the status table's, or another open form's) stays with it,
    // and the form polls a copy of its own.
    Reference<IObject> polled(status->getOwner() ? copyOf(status) : status);
    IObject* previous = pane->addHolder(polled, m_path, m_command);
    m_type->addViews(pane, polled, readOnly, fields);
    pane->setObject(previous);
}

IObject* SStatus::copyOf(IObject* status) {
    IObject* copy = m_type->create();
    GenericPacker* packer = m_type->packer();
    if (!packer)
        return copy;
    kx::message values;
    packer->saveWhole(values, CType::recordOf(status));
    packer->load(values, CType::recordOf(copy));
    return copy;
}

void SStatus::addColumn(ITablePane* pane) {
    ObjectMap* map = startedMap();
    if (!map)
        return;
    ObjectMap* enclosing = joinedMap;
    joinedMap = map;
    pane->addSource(map);
    m_type->addColumns(pane);
    pane->addSource(enclosing);
    joinedMap = enclosing;
}

SStatus& SStatus::path(unsigned int a, unsigned int b, unsigned int c) {
    free(m_path);
    m_path = ::path(a, b, c);
    return *this;
}

SStatus& SStatus::path(unsigned int a, unsigned int b) {
    return path(a, b, PATH_END);
}

SStatus& SStatus::add(Slot& slot) {
    m_type->add(slot);
    return *this;
}

SStatus& SStatus::add(SlotCondition& condition) {
    m_type->add(condition);
    return *this;
}

SStatus& SStatus::cmd(unsigned int command, unsigned int getAllCommand) {
    m_command = command;
    m_getAllCommand = getAllCommand;
    return *this;
}

SStatus& SStatus::autoRefresh(unsigned int ms) {
    m_autoRefresh = ms;
    return *this;
}

SStatus* sstatus() {
    return new SStatus();
}

SStatus* sstatus(char const* name) {
    return named(new SStatus(), name);
}

Slot* statusFromNode(JSNode* node) {
    return fromNode(sstatus(), node);
}

// -------------------------------------------------------------- SStatusBar

SStatusBar::SStatusBar() : m_item(nullptr), m_withoutTitle(false), m_handedOver(false) {}

SStatusBar::~SStatusBar() {
    if (!m_handedOver)
        for (ASlot* field : m_fields)
            delete field;
    delete m_item;
}

CItem& SStatusBar::item() {
    if (!m_item)
        m_item = new CItem();
    return *m_item;
}

void SStatusBar::setup(JSNode* node) {
    Slot::setup(node);
    vector<Slot*> children;
    readChildList(node->child("c"), children);
    for (Slot* child : children) {
        // Only value slots show in a status line; a composite answers with
        // a child of its own, which is not itself.
        ATextSlot* value = child->asTextSlot();
        if (value && static_cast<Slot*>(value) == child) {
            add(*value);
        } else {
            logStream << "statusbar field <" << nameOf(child) << "> holds no value" << endl;
            delete child;
        }
    }
    if (JSNode* hops = node->child("path"))
        item().setPath(pathFromNode(hops));
    if (JSNode* command = node->child("cmd"))
        item().getCommand(command->getU32(0));
    if (JSNode* refresh = node->child("autorefresh"))
        item().autoRefresh(refresh->getU32(0), 0);
    if (JSNode* flag = node->child("withouttitle"))
        m_withoutTitle = flag->getU32(0) != 0;
}

void SStatusBar::realize(SlotMaster* master) {
    if (m_handedOver)
        return;
    m_handedOver = true;
    if (m_item) {
        for (ASlot* field : m_fields)
            m_item->add(*field);
        m_item->holderFlag(true);
        // An item without a path is refused (a descriptor error): it has no
        // holder, so the bar shows nothing.
        if (m_item->realize()) {
            m_item->init();
            m_item->start();
        }
    } else {
        for (ASlot* field : m_fields)
            master->addChild(this, field);
    }
    setName("statusbar");
}

void SStatusBar::dropCache() {
    Slot::dropCache();
    if (m_item)
        m_item->release();
}

IConvertor* SStatusBar::fieldConvertor() {
    return m_fields.empty() ? nullptr : m_fields[0]->getConvertor();
}

void SStatusBar::addView(IObjectPane* pane, void* record, bool, Views&) {
    ObjectWindow* window = static_cast<ObjectWindow*>(pane->cast(ObjectWindow::ID));
    if (!window) {
        logStream << "statusbar without a status line" << endl;
        DESCRIPTOR_ASSERT();
        return;
    }
    if (m_item)
        return;
    for (ASlot* field : m_fields) {
        // Held here: the wrappers are new, and a window that does not keep
        // the convertor must not leak them.
        Reference<IConvertor> conv(field->getConvertor());
        if (!conv)
            continue;
        unsigned int width = field->getFieldWidth();
        if (!m_withoutTitle && field->name()) {
            conv = prefixConvertor(conv, titled(field));
            width += static_cast<unsigned int>(strlen(field->name())) + 1;
        }
        if (field->postfix()) {
            string postfix(field->postfix());
            if (isalpha(static_cast<unsigned char>(postfix[0])))
                postfix = string(" ") + postfix;
            conv = postfixConvertor(conv, postfix);
            width += postfix.size();
        }
        window->addStatusField(field->valueIn(record), conv, field->optional(),
                               static_cast<int>(width));
    }
}

void SStatusBar::addColumn(ITablePane* pane) {
    if (!m_item) {
        for (ASlot* field : m_fields)
            field->addColumn(pane);
        return;
    }
    IObjectHolder* holder = m_item->getHolder();
    IObject* object = holder ? holder->getObject() : nullptr;
    if (!object)
        return;
    for (ASlot* field : m_fields) {
        // Held here, as in addView: the pane takes its own reference.
        Reference<IConvertor> conv(field->getConvertor());
        if (!conv)
            continue;
        unsigned int width = field->getFieldWidth();
        if (!m_withoutTitle && field->name()) {
            string title = titled(field);
            conv = prefixConvertor(conv, title);
            width += title.size() + 2;
        }
        if (field->postfix()) {
            string postfix(field->postfix());
            conv = postfixConvertor(conv, postfix);
            width += postfix.size();
        }
        SlotMember value(field);
        pane->addStatusField(object, value.m, conv, field->optional(), width);
    }
}

SStatusBar& SStatusBar::path(unsigned int a, unsigned int b) {
    item().path(a, b);
    return *this;
}

SStatusBar& SStatusBar::path(unsigned int a, unsigned int b, unsigned int c) {
    item().path(a, b, c);
    return *this;
}

SStatusBar& SStatusBar::add(ASlot& slot) {
    slot.setReadOnly(true);
    m_fields.push_back(&slot);
    return *this;
}

SStatusBar& SStatusBar::refresh(unsigned int ms) {
    item().autoRefresh(ms, 0);
    return *this;
}

SStatusBar& SStatusBar::getCommand(unsigned int command) {
    item().getCommand(command);
    return *this;
}

IObjectHolder* SStatusBar::getHolder() {
    return m_item ? m_item->getHolder() : nullptr;
}

SStatusBar* sstatusBar() {
    return new SStatusBar();
}

Slot* statusBarFromNode(JSNode* node) {
    return fromNode(sstatusBar(), node);
}
