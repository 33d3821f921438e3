// The embedded table: the objects of another device path as a live table
// inside a form, with the fields of an item type below it that show the
// lowest selected row and follow that row's later changes.
#include "gen/slot_grid.h"

#include "base/message.h"
#include "base/stream.h"
#include "data/change_events.h"
#include "data/object.h"
#include "data/object_map.h"
#include "data/packer.h"
#include "views/view.h"
#include "gen/container_item.h"
#include "gen/container_map.h"
#include "gen/descriptor_error.h"
#include "gen/field_factory.h"
#include "gen/generic_packer.h"
#include "gen/jsnode.h"
#include "gen/layout_views.h"
#include "gen/slot_factory.h"
#include "gen/views.h"
#include "objwin/object_pane.h"
#include "objwin/table_pane.h"
#include "uik/window.h"

#include <stdlib.h>

namespace {

// The owner of the one object the item fields show: it tells the object's
// listeners of its changes. Nothing is written to the device through it, so
// the fields are read-only and a commit reports that nothing was stored.
class SingleObjectOwner : public IObjectOwner {
public:
    explicit SingleObjectOwner(IObject* object) : m_object(object) { m_object->setOwner(this); }
    ~SingleObjectOwner() override {
        if (m_object->getOwner() == this)
            m_object->setOwner(nullptr);
    }
    void addListener(IObject* object, EventListener* listener) override {
        if (object == m_object.get() && listener)
            m_listeners.push_back(Reference<EventListener>(listener));
    }
    void removeListener(IObject*, EventListener* listener) override {
        eraseListener(m_listeners, listener);
    }
    void commit(IObject* object, EventListener* done) override {
        tellResult(done, object, true, string("The embedded table's fields are not stored."));
    }
    void refresh(IObject*, unsigned int) override {}
    string getProviderName() override { return string(); }
    void changed(IObject* object) override {
        if (object == m_object.get())
            tellChanged(m_listeners, this);
    }

private:
    Reference<IObject> m_object;
    vector<Reference<EventListener>> m_listeners;
};

class EmbeddedTableView;

// Passes the table's events on to one operation of the view while the view
// lives; the table may keep it longer.
class EmbeddedTableListener : public EventListener {
public:
    typedef void (EmbeddedTableView::*Operation)();
    EmbeddedTableListener(EmbeddedTableView* view, Operation operation)
        : m_view(view), m_operation(operation) {}
    void onEvent(IBase*) override;
    void detach() { m_view = nullptr; }

private:
    EmbeddedTableView* m_view;
    Operation m_operation;
};

// The live table of the map type over a container of its own, and the item
// fields of the lowest selected row (their views are kept in childViews).
class EmbeddedTableView : public ShownCountView {
public:
    EmbeddedTableView(CMap* mapType, CItem* itemType, IObject* item, IObjectOwner* owner,
                      unsigned int viewCount)
        : m_itemType(itemType), m_item(item), m_owner(owner), m_childViews(viewCount),
          m_container(mapType->createContainer()),
          m_listener(new EmbeddedTableListener(this, &EmbeddedTableView::follow)),
          m_shownListener(new EmbeddedTableListener(this, &EmbeddedTableView::shownChanged)) {
        if (m_container)
            m_container->open(false);
        m_pane = fieldFormTablePane(m_listener.get(), m_shownListener.get());
        if (!m_pane)
            return;
        m_pane->setContainer(m_container.get());
        mapType->addColumns(m_pane.get());
    }
    ~EmbeddedTableView() override {
        m_listener->detach();
        m_shownListener->detach();
        unwatch();
        if (m_pane)
            m_pane->setContainer(nullptr);
        if (m_container)
            m_container->close();
    }

    Views& childViews() { return m_childViews; }

    // The table pane is the whole row.
    IWindow* createLabel() override {
        m_window = fieldTablePaneWindow(m_pane.get());
        if (m_window && shownCount() <= 0)
            fieldShowWindow(m_window.get(), false);
        return m_window.get();
    }
    // The table pane answers for the view.
    void* cast(unsigned int id) override {
        if (id == ITablePane::ID && m_pane)
            return static_cast<ITablePane*>(m_pane.get());
        return IView::cast(id);
    }
    // The table follows its container by itself and edits nothing.
    bool isActive() override { return false; }
    // The item fields come and go with the table.
    void show() override {
        ShownCountView::show();
        for (unsigned int i = 0; i < m_childViews.size(); ++i)
            if (IView* child = m_childViews.at(static_cast<int>(i)))
                child->show();
    }
    void hide() override {
        ShownCountView::hide();
        for (unsigned int i = 0; i < m_childViews.size(); ++i)
            if (IView* child = m_childViews.at(static_cast<int>(i)))
                child->hide();
    }

    // The lowest selected row (or nothing) into the item: the item's values
    // start again from their defaults, so that no value of a row shown
    // before stays where the new row's message has none. The row is watched
    // while the table shows.
    void follow() {
        Reference<EmbeddedTableView> keep(this);
        IObject* row = selectedRow();
        kx::message message;
        if (row)
            wholeRecord(row, message);
        m_itemType->reset(m_item.get());
        if (IPacker* packer = m_item->getPacker())
            packer->load(message, m_item.get());
        m_owner->changed(m_item.get());
        watch(fieldTableShown(m_pane.get()) ? row : nullptr);
    }
    // A hidden table (on a tab page not chosen) has stopped following its
    // rows: the row watch goes too, so that the table's map ends its
    // subscription. Shown again, the row is read and watched anew.
    void shownChanged() {
        if (fieldTableShown(m_pane.get()))
            follow();
        else
            unwatch();
    }

protected:
    // Through the factory: the native build has no windows to show.
    void setShown(bool shown) override {
        if (m_window)
            fieldShowWindow(m_window.get(), shown);
    }

private:
    IObject* selectedRow() {
        if (!m_container || !m_pane)
            return nullptr;
        vector<unsigned int> keys;
        fieldSelectedKeys(m_pane.get(), keys);
        return keys.empty() ? nullptr : m_container->find(keys[0]);
    }
    // The row as the device gave it: every field its type reads, not only
    // those a write would send (read-only ones, hidden ones, ones without
    // a column).
    static void wholeRecord(IObject* row, kx::message& message) {
        CType* type = row->getCType();
        if (type && type->packer())
            type->packer()->saveWhole(message, row);
        else if (IPacker* packer = row->getPacker())
            packer->save(message, row);
    }
    // A row watched stays so: each watch through the map counts as one of
    // its listeners, and a map left without one ends its subscription and
    // starts it again, with a load, at the next.
    void watch(IObject* row) {
        if (row == m_watched.get())
            return;
        unwatch();
        if (row && row->getOwner()) {
            m_watched = row;
            row->getOwner()->addListener(row, m_listener.get());
        }
    }
    void unwatch() {
        if (!m_watched)
            return;
        Reference<IObject> watched(m_watched);
        m_watched = nullptr;
        if (IObjectOwner* owner = watched->getOwner())
            owner->removeListener(watched.get(), m_listener.get());
    }

    CItem* m_itemType;
    Reference<IObject> m_item;
    Reference<IObjectOwner> m_owner;
    Views m_childViews;
    Reference<ObjectMap> m_container;
    Reference<EmbeddedTableListener> m_listener;
    Reference<EmbeddedTableListener> m_shownListener;
    Reference<ITablePane> m_pane;
    Reference<IWindow> m_window;
    Reference<IObject> m_watched;
};

void EmbeddedTableListener::onEvent(IBase*) {
    if (m_view)
        (m_view->*m_operation)();
}

} // namespace

STable::STable() : m_map(cmap(nullptr)), m_item(citem(nullptr)) {
    m_map->readOnly(true);
}

STable::~STable() {
    m_map->release();
    m_item->release();
    delete m_item;
    delete m_map;
}

STable& STable::path(unsigned int first, unsigned int second) {
    m_map->path(first, second);
    return *this;
}

void STable::realize(SlotMaster*) {
    if (m_map->realized())
        return;
    m_map->realize();
    if (m_map->path())
        m_item->setPath(copyPath(m_map->path()));
    m_item->realize();
}

void STable::dropCache() {
    Slot::dropCache();
    m_map->release();
    m_item->release();
}

// The item fields show the selected row read-only whatever the form: the
// item is never written to the device, so no edit is offered.
void STable::addView(IObjectPane* pane, void*, bool, Views& views) {
    if (hasFlag(SLOT_NONPUBLIC) || !m_item->realized() || m_item->refused())
        return;
    Reference<IObject> item(m_item->create());
    Reference<IObjectOwner> owner(new SingleObjectOwner(item.get()));
    Reference<EmbeddedTableView> view(
        new EmbeddedTableView(m_map, m_item, item.get(), owner.get(), m_item->slotCount()));
    views.add(this, view.get());
    pane->addView(name(), view.get(), string());
    IObject* previous = pane->setObject(item.get());
    m_item->addViews(pane, item.get(), true, view->childViews());
    if (previous)
        pane->setObject(previous);
}

STable* stable() {
    STable* slot = new STable;
    slot->setName("");
    return slot;
}

// The common keys, "path", the item's fields and conditions from "views"
// and the map's columns and conditions from "c". A table without a path
// has no rows to show: it is left out.
Slot* tableFromNode(JSNode* node) {
    STable* slot = stable();
    slot->setup(node);
    JSNode* hops = node ? node->child("path") : nullptr;
    unsigned int* path = hops ? pathFromNode(hops) : nullptr;
    if (!path || path[0] == 0xFFFFFFFFu) {
        free(path);
        logStream << "table <" << nameOf(slot) << "> without path" << endl;
        DESCRIPTOR_ASSERT();
        delete slot;
        return nullptr;
    }
    slot->mapType()->setPath(path);
    readIntoType(node->child("views"), *slot->itemType());
    readIntoType(node->child("c"), *slot->mapType());
    return slot;
}
