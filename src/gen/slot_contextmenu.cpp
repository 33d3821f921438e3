// The context-menu slot: its descriptor keys, its links, the open operation
// (service, container type, target object, links, autostart, opening,
// autoclose) and the buttons and menu entries through which forms, toolbars
// and tables reach it.
#include "gen/slot_contextmenu.h"

#include "base/stream.h"
#include "data/object_action.h"
#include "data/object_doit.h"
#include "data/object_holder.h"
#include "data/object_map.h"
#include "data/object_query.h"
#include "views/view.h"
#include "gen/carried_edits.h"
#include "gen/container_doit.h"
#include "gen/ctype.h"
#include "gen/descriptor_error.h"
#include "gen/field_factory.h"
#include "gen/jsnode.h"
#include "gen/keyword.h"
#include "gen/service.h"
#include "gen/slot_command_view.h"
#include "gen/slot_convertor.h"
#include "gen/views.h"
#include "objwin/object_pane.h"
#include "objwin/object_producer.h"
#include "objwin/table_pane.h"
#include "uik/toolbar.h"
#include "data/error_text.h"
#include "widgets/message_box.h"
#include "widgets/table.h"
#include "widgets/window_manager.h"

#include <stdlib.h>
#include <string.h>

namespace {

bool openProducerWindow(IWindowProducer* producer) {
    return openWindow(producer, nullptr);
}

WindowOpener const PROGRAM_OPENER = {openProducerWindow, openObjectWindow, fieldDestroyTopWindow};
WindowOpener const* currentOpener = &PROGRAM_OPENER;

// The link convertor of links that name none: one per process.
SlotConvertor* defaultConvertor() {
    static Reference<SlotConvertor> shared(slotConvertor());
    return shared.get();
}

// Stands for a link's missing source slot: it has no convertor and no typed
// member, so the copiers find no value to read.
Slot* blankSource() {
    static Slot* blank = new Slot();
    return blank;
}

// The button of a form or toolbar: opens from the record it was made for,
// finding presave fields in the form at the time of the click. The form owns
// the button (through its toolbar), so it is never held here: holding it
// would be a cycle, and a copy of its field list would miss the fields made
// after the button and keep those the form has let go of.
class OpenButton : public EventListener {
public:
    OpenButton(SContextMenu* menu, void* record, IObjectPane* form, IWindow* window)
        : m_menu(menu), m_record(record), m_form(form), m_window(window) {}
    void onEvent(IBase*) override { m_menu->openFrom(m_record, m_form, m_window); }

private:
    SContextMenu* m_menu;
    void* m_record;
    IObjectPane* m_form;
    IWindow* m_window;
};

// The menu entry and button of a table: opens once per selected object the
// table shows (once with no record when perObject is false); a selected row
// that a filter hides is never carried into a form.
class SelectionLink : public EventListener {
public:
    SelectionLink(SContextMenu* menu, ITablePane* pane, bool perObject, bool closes)
        : m_menu(menu), m_pane(pane), m_perObject(perObject), m_closes(closes) {}
    void onEvent(IBase*) override {
        IWindow* window = m_closes ? static_cast<IWindow*>(m_pane->cast(IWindow::ID)) : nullptr;
        if (!m_perObject) {
            m_menu->openFrom(nullptr, nullptr, window);
            return;
        }
        // A table window's own cast does not reach its table.
        Table* table = asTable(m_pane->getTable());
        IGenericMap* map = m_pane->getContainer();
        if (!table || !map)
            return;
        vector<unsigned int> keys;
        table->getSelectedKeys(keys);
        for (unsigned int key : keys) {
            IObject* object = map->find(key);
            if (object)
                m_menu->openFrom(CType::recordOf(object), nullptr, window);
        }
    }

private:
    SContextMenu* m_menu;
    ITablePane* m_pane;
    bool m_perObject;
    bool m_closes;
};

} // namespace

WindowOpener const* setWindowOpener(WindowOpener const* opener) {
    WindowOpener const* before = currentOpener;
    currentOpener = opener ? opener : &PROGRAM_OPENER;
    return before;
}

WindowOpener const* windowOpener() {
    return currentOpener;
}

SContextMenu::SContextMenu()
    : m_group(nullptr), m_service(nullptr), m_type(nullptr), m_idSlot(nullptr), m_autoStart(false),
      m_autoClose(false), m_globalButton(false), m_presave(false), m_doSet(false),
      m_master(nullptr), m_opening(false) {}

SContextMenu::~SContextMenu() {
    free(m_group);
    free(m_service);
    free(m_type);
    free(m_idSlot);
    for (Link& link : m_links) {
        free(link.source);
        free(link.target);
        link.convertor->release();
    }
}

void SContextMenu::replace(char*& field, char const* text) {
    free(field);
    field = copyText(text);
}

SContextMenu* SContextMenu::open(char const* group, char const* service, char const* type) {
    replace(m_group, group);
    replace(m_service, service);
    replace(m_type, type);
    return this;
}

SContextMenu* SContextMenu::link(char const* source, char const* target, SlotConvertor* convertor,
                                 bool presave) {
    Link link;
    link.source = copyText(source);
    link.target = copyText(target);
    link.convertor = convertor ? convertor : defaultConvertor();
    link.convertor->addRef();
    link.presave = presave;
    if (presave)
        m_presave = true;
    m_links.push_back(link);
    return this;
}

void SContextMenu::link(JSNode* node) {
    SlotLink read;
    readSlotLink(node, read);
    // A "conv" that names no copier: the link is left out.
    if (!read.convertor && node->child("conv"))
        return;
    link(read.source, read.target, read.convertor, read.presave);
}

SContextMenu* SContextMenu::idSlot(char const* name) {
    replace(m_idSlot, name);
    return this;
}

SContextMenu* SContextMenu::autoStart(bool on) {
    m_autoStart = on;
    return this;
}

SContextMenu* SContextMenu::autoClose(bool on) {
    m_autoClose = on;
    return this;
}

void SContextMenu::setup(JSNode* node) {
    Slot::setup(node);
    for (JSNode* child = node->firstChild(); child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        bool text = child->type == JSNode::STRING;
        if (keyIs(key, "group") && text)
            replace(m_group, child->value.text);
        else if (keyIs(key, "open") && text)
            replace(m_service, child->value.text);
        else if (keyIs(key, "tab") && text)
            replace(m_type, child->value.text);
        else if (keyIs(key, "id") && text)
            replace(m_idSlot, child->value.text);
        else if (keyIs(key, "autostart"))
            m_autoStart = child->getU32(1) != 0;
        else if (keyIs(key, "autoclose"))
            m_autoClose = child->getU32(0) != 0;
        else if (keyIs(key, "globalbutton"))
            m_globalButton = child->getU32(0) != 0;
        else if (keyIs(key, "doset"))
            m_doSet = child->getU32(0) != 0;
        else if (keyIs(key, "link") && child->type == JSNode::ARRAY)
            for (JSNode* element = child->firstChild(); element; element = element->next)
                link(element);
    }
}

void SContextMenu::realize(SlotMaster* master) {
    m_master = master;
}

// Step 6: each link carries its value; a presave source is checked and
// committed first. The target slots written are added to carried. False
// when a source field refuses.
bool SContextMenu::carryLinks(void* record, IObjectPane* form, IObject* target, CType* type,
                              vector<Slot*>& carried) {
    CType* targetType = target->getCType() ? target->getCType() : type;
    for (Link const& link : m_links) {
        Slot* source = m_master && link.source ? m_master->slot(link.source) : nullptr;
        Slot* targetSlot = targetType && link.target ? targetType->slot(link.target) : nullptr;
        if (!targetSlot) {
            logStream << "context menu: no target slot " << (link.target ? link.target : "")
                      << endl;
            DESCRIPTOR_ASSERT();
            return false;
        }
        if (link.presave) {
            IView* view = source && form ? form->lookupView(link.source, record) : nullptr;
            if (!view) {
                logStream << "context menu: no presave source " << (link.source ? link.source : "")
                          << endl;
                DESCRIPTOR_ASSERT();
                return false;
            }
            if (view->isActive()) {
                if (!view->isValid()) {
                    string title, text;
                    view->explainError(title, text);
                    if (!text.empty())
                        showError(title, text);
                    return false;
                }
                view->save();
            }
        }
        // Opened from no object (an alias), a link that reads no source
        // slot still carries its own value ("put").
        if (!record && source)
            continue;
        link.convertor->convert(source ? source : blankSource(), record, targetSlot,
                                CType::recordOf(target));
        carried.push_back(targetSlot);
    }
    return true;
}

// A settings item's object is the device's, shared by all its forms: the
// links write into a copy of it, which the form that opens takes as the
// user's edits.
bool SContextMenu::offerLinks(void* record, IObjectPane* form, IObject* target, CType* type) {
    Reference<IObject> copy(copyOfObject(target));
    vector<Slot*> carried;
    if (!copy || !carryLinks(record, form, copy, type, carried))
        return false;
    offerCarriedEdits(target, copy, carried);
    return true;
}

// Step 7: the owner hears of the change and, with autoStart, runs.
void SContextMenu::runOwner(IObject* target, Target& out) {
    IObjectOwner* owner = target->getOwner();
    if (!owner)
        return;
    if (!m_links.empty() || m_idSlot)
        owner->changed(target);
    if (!m_autoStart)
        return;
    if (IObjectQuery* query = static_cast<IObjectQuery*>(owner->cast(OBJECT_QUERY_ID))) {
        query->start(nullptr);
    } else if (IObjectAction* action = static_cast<IObjectAction*>(owner->cast(OBJECT_ACTION_ID))) {
        action->start(nullptr);
    } else if (IObjectDoit* doit = asObjectDoit(owner)) {
        out.object = nullptr;
        string confirm = doit->getConfirm();
        if (confirm.empty())
            doit->perform(nullptr);
        else
            fieldQuestionBox(target->getName(), confirm, createConfirmThenPerform(doit));
    } else if (ObjectMap* map = static_cast<ObjectMap*>(owner->cast(OBJECT_MAP_ID))) {
        out.object = nullptr;
        map->commitObject(target, nullptr);
    }
}

// Steps 1 to 7: what the menu leads to for the record. False when nothing
// is to be opened.
bool SContextMenu::resolve(void* record, IObjectPane* form, Target& out) {
    out.producer = nullptr;
    out.object = nullptr;
    DescriptorService* service = getService(m_group, m_service);
    if (!service) {
        logStream << "ERROR: no service " << (m_service ? m_service : "") << endl;
        return false;
    }
    if (!m_type) {
        out.producer = service;
        return true;
    }
    CType* type = service->findContainer(m_type);
    if (!type) {
        logStream << "ERROR: no ctype " << m_type << endl;
        return false;
    }
    IObject* target = nullptr;
    if (m_idSlot) {
        Slot* idSlot = m_master ? m_master->slot(m_idSlot) : nullptr;
        if (!idSlot || !record || !holdsU32(idSlot)) {
            logStream << "context menu: no id slot " << m_idSlot << endl;
            DESCRIPTOR_ASSERT();
            return false;
        }
        unsigned int id = *static_cast<unsigned int*>(idSlot->valueIn(record));
        target = type->getObject(id);
        if (!target)
            return false;
    } else {
        target = type->getObject();
        if (!target && !m_links.empty())
            target = type->newObject();
        if (!target) {
            out.producer = service->findProducer(m_type);
            return out.producer != nullptr;
        }
        // A holder's object is the device's settings item, which keeps the
        // device's values (see offerLinks). Other targets (an action's
        // parameters, a new object) start from defaults.
        if (!m_links.empty() && !asObjectHolder(target->getOwner()))
            target->setToDefaults();
    }
    out.object = target;
    if (!m_links.empty() && asObjectHolder(target->getOwner()))
        return offerLinks(record, form, target, type);
    vector<Slot*> carried;
    if (!carryLinks(record, form, target, type, carried))
        return false;
    runOwner(target, out);
    return out.object != nullptr;
}

bool SContextMenu::openFrom(void* record, IObjectPane* form, IWindow* window) {
    if (m_opening) {
        logStream << "context menu " << nameOf(this) << " leads back to a window being opened"
                  << endl;
        return false;
    }
    m_opening = true;
    Target target;
    bool opened = false;
    if (resolve(record, form, target))
        opened = target.object ? currentOpener->openObject(target.object)
                               : currentOpener->openProducer(target.producer);
    deliverCarriedEdits();
    m_opening = false;
    if (m_autoClose && window)
        currentOpener->closeWindow(window);
    return opened;
}

IWindow* SContextMenu::produceWindow() {
    if (m_opening) {
        logStream << "context menu " << nameOf(this) << " leads back to a window being opened"
                  << endl;
        return nullptr;
    }
    m_opening = true;
    Target target;
    IWindow* window = nullptr;
    if (resolve(nullptr, nullptr, target)) {
        if (target.object) {
            window = target.object->createWindow();
            CType* type = target.object->getCType();
            if (!window && type)
                window = type->openObject(target.object, false);
        } else if (IBase* made = target.producer->produce())
            window = static_cast<IWindow*>(made->cast(IWindow::ID));
    }
    deliverCarriedEdits();
    m_opening = false;
    return window;
}

void SContextMenu::addView(IObjectPane* pane, void* record, bool, Views& views) {
    if (m_doSet)
        return;
    IObject* object = record ? reinterpret_cast<IObject*>(record) : nullptr;
    IObjectOwner* owner = object ? object->getOwner() : nullptr;
    if (m_links.empty() && owner && owner->cast(OBJECT_MAP_ID))
        return;
    IToolbar* toolbar = static_cast<IToolbar*>(pane->cast(IToolbar::ID));
    if (!toolbar)
        return;
    IWindow* window = m_autoClose ? static_cast<IWindow*>(pane->cast(IWindow::ID)) : nullptr;
    int id = toolbar->addButton(
        -1, string(nameOf(this)),
        Reference<EventListener>(new OpenButton(this, record, m_presave ? pane : nullptr, window))
            .get());
    IView* view = buttonItemView(toolbar, id);
    views.add(this, view);
    pane->addView(name(), view, string());
}

unsigned int SContextMenu::getFieldWidth() {
    return buttonFieldWidth(nameOf(this));
}

IView* SContextMenu::addToToolbar(IObjectPane* pane, void* record, IToolbar* toolbar, int id) {
    if (m_doSet)
        return nullptr;
    Reference<OpenButton> button(new OpenButton(this, record, m_presave ? pane : nullptr, nullptr));
    int made = toolbar->addButton(id, string(nameOf(this)), button.get());
    return buttonItemView(toolbar, made);
}

void SContextMenu::addColumn(ITablePane* pane) {
    bool links = !m_links.empty();
    if (links)
        pane->addMenuItem(
            string(nameOf(this)),
            Reference<EventListener>(new SelectionLink(this, pane, true, false)).get(), true);
    if (!m_globalButton && links)
        return;
    IToolbar* toolbar = static_cast<IToolbar*>(pane->cast(IToolbar::ID));
    if (toolbar)
        toolbar->addButton(
            -1, string(nameOf(this)),
            Reference<EventListener>(new SelectionLink(this, pane, links, links && m_autoClose))
                .get());
}

SContextMenu* scontextMenu(char const* name) {
    return named(new SContextMenu(), name);
}

Slot* contextMenuFromNode(JSNode* node) {
    return fromNode(new SContextMenu(), node);
}
