// The command slot: its descriptor keys, the listeners of its buttons and
// menu entries, the selection gate of its table button, and the sending of
// its requests.
#include "gen/slot_command.h"

#include "base/keys.h"
#include "base/message.h"
#include "base/stream.h"
#include "data/object_holder.h"
#include "data/object_map.h"
#include "views/view.h"
#include "gen/container_item.h"
#include "gen/ctype.h"
#include "gen/field_factory.h"
#include "gen/jsnode.h"
#include "gen/keyword.h"
#include "gen/slot_command_doit.h"
#include "gen/slot_command_view.h"
#include "gen/slot_contextmenu.h"
#include "gen/slot_factory.h"
#include "gen/slot_condition.h"
#include "gen/views.h"
#include "link/handler.h"
#include "link/looper.h"
#include "objwin/object_pane.h"
#include "objwin/table_pane.h"
#include "uik/sprite_icons.h"
#include "uik/toolbar.h"
#include "data/error_text.h"
#include "widgets/message_box.h"
#include "widgets/table.h"

#include <stdlib.h>
#include <string.h>

namespace {

// NONE means no command in m_command, no selection limit in m_max, and no object in an id list,
// where it makes DoitSend leave STD_ID out of the message.
unsigned int const NONE = 0xFFFFFFFFu;

// Shows an error reply under its title.
class DoitReply : public EventListener {
public:
    explicit DoitReply(string const& title) : m_title(title) {}
    // One listener per request: an event that is not a message is ignored, and a reply that is not
    // an error shows nothing.
    void onEvent(IBase* event) override {
        MessageEvent* reply = asMessageEvent(event);
        if (!reply)
            return;
        kx::message message = reply->getMessage();
        if (isError(message, nullptr, nullptr))
            showError(m_title, message);
    }

private:
    string m_title;
};

// One press: sends for every id once the question (if any) is answered yes.
class DoitSend : public EventListener {
public:
    // The sender owns the buffer copyPath returns and frees it in its destructor, so the request
    // path belongs to this press and not to the slot.
    DoitSend(unsigned int command, unsigned int const* path, vector<unsigned int> const& ids,
             string const& errorTitle)
        : m_command(command), m_path(copyPath(path)), m_ids(ids), m_errorTitle(errorTitle) {}
    ~DoitSend() override { free(m_path); }

    // Called directly with null when there is no question, or as the question box's listener; only
    // a box answer other than 1 stops it. For ids {7, NONE} it sends two requests: the first with
    // STD_ID 7, the second with an empty message.
    void onEvent(IBase* event) override {
        MessageBoxEvent* answer = asMessageBoxEvent(event);
        if (answer && answer->getValue() != 1)
            return;
        for (unsigned int id : m_ids) {
            kx::message message;
            if (id != NONE)
                message.setU32(kx::STD_ID, id);
            getGlobalHandler()->request(m_command, m_path, message, new DoitReply(m_errorTitle), 0);
        }
    }

private:
    unsigned int m_command;
    unsigned int* m_path;
    vector<unsigned int> m_ids;
    string m_errorTitle;
};

void sendFor(SDoit* slot, vector<unsigned int> const& ids) {
    // The slot's title falls back to its name; an absent confirm or error prefix becomes an empty
    // string, which sendDoitCommand reads as "no question" and "no prefix".
    sendDoitCommand(slot->getCommand(), slot->devicePath(), ids,
                    string(slot->getTitle() ? slot->getTitle() : nameOf(slot)),
                    slot->getConfirm() ? string(slot->getConfirm()) : string(),
                    slot->getErrorPrefix() ? string(slot->getErrorPrefix()) : string());
}

// The button of a form or toolbar: the press for one object, or for none.
class FormCommand : public EventListener {
public:
    FormCommand(SDoit* slot, IObject* object) : m_slot(slot), m_object(object) {}
    void onEvent(IBase*) override {
        // A new row has no id: the command would name no row.
        if (isNewRow(m_object))
            return;
        vector<unsigned int> ids;
        // Without an object (a global command or a toolbar button) one NONE id is sent, so the
        // message names no row.
        ids.push_back(m_object ? m_object->getID() : NONE);
        m_slot->run(ids);
    }

private:
    SDoit* m_slot;
    Reference<IObject> m_object;
};

// The table of a pane or a table window (whose own cast does not reach it).
Table* tableOf(ITablePane* pane) {
    return asTable(pane->getTable());
}

// The selected ids of a table pane, in display order.
void selectedIds(ITablePane* pane, vector<unsigned int>& ids) {
    Table* table = tableOf(pane);
    // Without a table ids stay empty, so SelectionCommand does nothing and SelectionGate disables.
    if (table)
        table->getSelectionInOrder(ids);
}

// The table button and row entry: the press for every selected row.
class SelectionCommand : public EventListener {
public:
    SelectionCommand(SDoit* slot, ITablePane* pane) : m_slot(slot), m_pane(pane) {}
    void onEvent(IBase*) override {
        vector<unsigned int> ids;
        selectedIds(m_pane, ids);
        // An empty selection sends nothing and opens no window.
        if (!ids.empty())
            m_slot->run(ids);
    }

private:
    SDoit* m_slot;
    ITablePane* m_pane;
};

// Enables the table button and its row-menu entry exactly while the
// selection fits the command.
class SelectionGate : public EventListener {
public:
    SelectionGate(SDoit* slot, ITablePane* pane, IToolbar* toolbar, int id, int entry)
        : m_slot(slot), m_pane(pane), m_toolbar(toolbar), m_id(id), m_entry(entry) {}
    void onEvent(IBase*) override {
        bool enabled = fits();
        // The button and the row-menu entry always get the same state.
        m_toolbar->setButtonEnabled(m_id, enabled);
        m_pane->setMenuItemEnabled(m_entry, enabled);
    }

private:
    bool fits() {
        vector<unsigned int> ids;
        selectedIds(m_pane, ids);
        // With m_max 1, selecting two rows disables both; the default NONE allows any non-empty
        // selection.
        if (ids.empty() || ids.size() > m_slot->getMax())
            return false;
        SlotCondition* condition = m_slot->condition();
        IGenericMap* map = m_pane->getContainer();
        if (!condition)
            return true;
        for (unsigned int id : ids) {
            IObject* object = map ? map->find(id) : nullptr;
            // Each selected id must be found in the pane's container and meet at least one of the
            // condition's cases; one missing or failing row disables the command for the whole
            // selection.
            if (!object || !condition->anyHolds(CType::recordOf(object)))
                return false;
        }
        return true;
    }

    SDoit* m_slot;
    ITablePane* m_pane;
    IToolbar* m_toolbar;
    int m_id;
    int m_entry;
};

// The table button and its row-menu entry start disabled and follow the
// selection.
void gateBySelection(SDoit* slot, ITablePane* pane, IToolbar* toolbar, int id, int entry) {
    // No selection event has come yet, so the state is set by hand until the first one.
    toolbar->setButtonEnabled(id, false);
    pane->setMenuItemEnabled(entry, false);
    Table* table = tableOf(pane);
    if (table)
        table->addSelectionListener(
            Reference<EventListener>(new SelectionGate(slot, pane, toolbar, id, entry)).get());
}

// The title of a doit's error boxes: its error prefix, else (absent or
// empty: a box needs a title) the doit's title and " Error".
string doitErrorTitle(string const& title, string const& errorPrefix) {
    // For example, title "Reboot" with no prefix gives "Reboot Error"; prefix "Device" is used as
    // it stands.
    if (!errorPrefix.empty())
        return errorPrefix;
    string errorTitle = title;
    errorTitle += " Error";
    return errorTitle;
}

string errorTitleOf(SDoit* slot) {
    return doitErrorTitle(string(slot->getTitle() ? slot->getTitle() : nameOf(slot)),
                          slot->getErrorPrefix() ? string(slot->getErrorPrefix()) : string());
}

} // namespace

void sendDoitCommand(unsigned int command, unsigned int const* path,
                     vector<unsigned int> const& ids, string const& title, string const& confirm,
                     string const& errorPrefix) {
    // The reference keeps the sender alive through the direct call; with a question, the box gets
    // only the pointer and the answer triggers the send.
    Reference<DoitSend> send(new DoitSend(command, path, ids, doitErrorTitle(title, errorPrefix)));
    if (confirm.empty())
        send->onEvent(nullptr);
    else
        fieldQuestionBox(title, confirm, send.get());
}

SDoit::SDoit()
    : m_path(nullptr), m_command(NONE), m_max(NONE), m_title(nullptr), m_confirm(nullptr),
      m_errorPrefix(nullptr), m_okText(nullptr), m_nonGlobal(false), m_doit(nullptr) {}

SDoit::~SDoit() {
    // The doit type is released before it is deleted; dropCache releases it without deleting it.
    if (m_doit) {
        m_doit->release();
        delete m_doit;
    }
    free(m_path);
    free(m_title);
    free(m_confirm);
    free(m_errorPrefix);
    free(m_okText);
}

void SDoit::replace(char*& field, char const* text) {
    free(field);
    field = copyText(text);
}

// A path set by the descriptor or path() takes precedence over the type's; the title defaults to
// the slot's name.
void SDoit::realize(SlotMaster* master) {
    CType* type = master->getCType();
    if (!m_path && type)
        m_path = copyPath(type->path());
    if (!m_title)
        m_title = copyText(name());
    // The doit type is configured only once: a second realize finds it realized and stops here.
    if (!m_doit || m_doit->realized())
        return;
    m_doit->command(m_command);
    m_doit->name(m_title, static_cast<Slot*>(nullptr), nullptr);
    // Without a path the doit type refuses itself, and the doit offers nothing.
    if (m_path)
        m_doit->setPath(copyPath(m_path));
    m_doit->title(m_okText ? m_okText : name());
    m_doit->confirm(m_confirm);
    // The doit type gets the finished error title, so its errors show under the same title as a
    // direct send.
    m_doit->errorPrefix(errorTitleOf(this).c_str());
    m_doit->realize();
}

void SDoit::dropCache() {
    ASlot::dropCache();
    if (m_doit)
        m_doit->release();
}

unsigned int SDoit::getFieldWidth() {
    return buttonFieldWidth(nameOf(this));
}

CDoit* SDoit::doitType() const {
    return m_doit;
}

SDoit* SDoit::add(Slot& field) {
    if (!m_doit)
        m_doit = new SlotDoitType;
    m_doit->add(field);
    return this;
}

SlotDoitType* SDoit::usableFields() {
    // Null when the slot has no fields, the type is not yet realized or has refused itself;
    // otherwise init runs on every call before the type is returned.
    if (!m_doit || !m_doit->realized() || m_doit->refused())
        return nullptr;
    m_doit->init();
    return m_doit;
}

bool SDoit::openFields(vector<unsigned int> const& ids) {
    SlotDoitType* doit = usableFields();
    if (!doit)
        return false;
    // The targets are set before the record is taken, so the window opens for those ids; false
    // when there is no record or the opener refuses it.
    doit->setTargets(ids);
    IObject* record = doit->getObject();
    return record && windowOpener()->openObject(record);
}

void SDoit::run(vector<unsigned int> const& ids) {
    // A doit with fields opens their window and sends nothing here; one without fields sends
    // straight away.
    if (m_doit)
        openFields(ids);
    else
        sendFor(this, ids);
}

// The form's object when the command takes one and the object is a row of
// a table's map (not the object of a holder); else none.
IObject* SDoit::formObject(void* record) {
    IObject* object = record ? reinterpret_cast<IObject*>(record) : nullptr;
    IObjectOwner* owner = object ? object->getOwner() : nullptr;
    // A global command (m_max 0) gets null, so its press names no row.
    return object && m_max != 0 && !(owner && owner->cast(OBJECT_HOLDER_ID)) ? object : nullptr;
}

// With fields, only a doit of at most one object whose fields are usable gets a button; without
// fields, a command must be set. A pane that is not a toolbar gets nothing.
void SDoit::addView(IObjectPane* pane, void* record, bool, Views& views) {
    // The form offers the fields' window only to a doit of one object or of none.
    if (m_doit ? (m_max > 1 || !usableFields()) : m_command == NONE)
        return;
    IToolbar* toolbar = static_cast<IToolbar*>(pane->cast(IToolbar::ID));
    if (!toolbar)
        return;
    IObject* object = formObject(record);
    Reference<EventListener> press(new FormCommand(this, object));
    int id = toolbar->addButton(-1, string(nameOf(this)), press.get());
    IView* view = buttonItemView(toolbar, id);
    views.add(this, view);
    pane->addView(name(), view, string());
    // The row's command: none while the row is not on the device.
    if (object && asObjectMap(object->getOwner()))
        pane->registerView(nullptr, Reference<IView>(rowCommandGate(object, view)).get());
}

IView* SDoit::addToToolbar(IObjectPane*, void*, IToolbar* toolbar, int id) {
    // A doit with fields gives no toolbar button here, only null; otherwise the press names no
    // object.
    if (m_doit)
        return nullptr;
    Reference<EventListener> press(new FormCommand(this, nullptr));
    int made = toolbar->addButton(id, string(nameOf(this)), press.get());
    return buttonItemView(toolbar, made);
}

void SDoit::addColumn(ITablePane* pane) {
    // A non-global slot adds only a row-menu entry, and only for a plain command; a doit with
    // fields adds nothing here.
    if (m_nonGlobal) {
        if (!m_doit && m_command != NONE)
            pane->addMenuItem(string(nameOf(this)),
                              Reference<EventListener>(new SelectionCommand(this, pane)).get(),
                              true);
        return;
    }
    IToolbar* toolbar = static_cast<IToolbar*>(pane->cast(IToolbar::ID));
    if (!toolbar)
        return;
    // A doit whose fields cannot be used adds no button at all.
    if (m_doit && !usableFields())
        return;
    IIcon* icon = m_icons.empty() ? nullptr : getSpriteIcon(m_icons[0]);
    int id = toolbar->addButton(-1, string(nameOf(this)), icon, string());
    // The button is added before this check, so without fields and without a command it is shown
    // with no listener.
    if (!m_doit && m_command == NONE)
        return;
    // A global command gets one press without ids, neither a row-menu entry nor a selection gate.
    if (m_max == 0) {
        toolbar->setListener(id, Reference<EventListener>(new FormCommand(this, nullptr)).get());
        return;
    }
    // The rows' command is also offered on the row under the pointer.
    Reference<EventListener> press(new SelectionCommand(this, pane));
    toolbar->setListener(id, press.get());
    int entry = pane->addMenuItem(string(nameOf(this)), press.get(), true);
    gateBySelection(this, pane, toolbar, id, entry);
}

SDoit* SDoit::path(unsigned int first, unsigned int second, unsigned int third) {
    free(m_path);
    m_path = containerPath(first, second, third);
    return this;
}

SDoit* SDoit::path(unsigned int first, unsigned int second) {
    // The two-part path passes NONE as its third part.
    return path(first, second, NONE);
}

SDoit* SDoit::command(unsigned int command) {
    m_command = command;
    return this;
}

SDoit* SDoit::max(unsigned int count) {
    m_max = count;
    return this;
}

SDoit* SDoit::icon(int number) {
    // Only one icon is kept: a later number replaces the first, and addColumn reads only that one.
    if (m_icons.empty())
        m_icons.push_back(number);
    else
        m_icons[0] = number;
    return this;
}

SDoit* SDoit::title(char const* text) {
    replace(m_title, text);
    return this;
}

SDoit* SDoit::confirm(char const* text) {
    replace(m_confirm, text);
    return this;
}

SDoit* SDoit::errorPrefix(char const* text) {
    replace(m_errorPrefix, text);
    return this;
}

SDoit* SDoit::nonGlobal(bool on) {
    m_nonGlobal = on;
    return this;
}

void SDoit::setup(JSNode* node) {
    ASlot::setup(node);
    // Unknown keys are skipped; members of the same key overwrite in node order.
    for (JSNode* child = node->firstChild(); child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        bool text = child->type == JSNode::STRING;
        if (keyIs(key, "cmd"))
            m_command = child->getU32(NONE);
        else if (keyIs(key, "path") && child->type == JSNode::ARRAY) {
            free(m_path);
            m_path = pathFromNode(child);
        } else if (keyIs(key, "max"))
            m_max = child->getU32(NONE);
        else if (keyIs(key, "global")) {
            // Only a nonzero "global" sets m_max to 0; a "max" later in the node overrides it, so
            // {"global":1,"max":3} gives 3.
            if (child->getU32(0) != 0)
                m_max = 0;
        } else if (keyIs(key, "nonglobal"))
            m_nonGlobal = child->getU32(0) != 0;
        else if (keyIs(key, "title") && text)
            replace(m_title, child->value.text);
        else if (keyIs(key, "ok") && text)
            replace(m_okText, child->value.text);
        else if (keyIs(key, "confirm") && text)
            replace(m_confirm, child->value.text);
        else if (keyIs(key, "errorprefix") && text)
            replace(m_errorPrefix, child->value.text);
        else if (keyIs(key, "icon"))
            icon(static_cast<int>(child->getU32(0)));
        else if (keyIs(key, "c")) {
            vector<Slot*> fields;
            // Each listed slot is added to the doit type, which the first add creates.
            readChildList(child, fields);
            for (Slot* field : fields)
                add(*field);
        }
    }
}

SDoit* sdoit(char const* name) {
    return named(new SDoit(), name);
}

Slot* doitFromNode(JSNode* node) {
    return fromNode(new SDoit(), node);
}
