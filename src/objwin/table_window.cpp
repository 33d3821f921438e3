// The table window (see table_window.h): an MDI pane holding one table pane
// in its centre, or a tab strip of panes. Pane operations go to the current
// pane; the window's persistence keeps the panes' settings with the
// window's record.
#include "objwin/table_window.h"

#include "objwin/table_pane_filter.h"
#include "objwin/table_window_records.h"
#include "uik/invariant.h"
#include "uik/mdi.h"
#include "uik/settings_manager.h"
#include "uik/tabs.h"

namespace {

// cast sends this id to the current pane, when there is one, instead of to the MDI pane.
unsigned int const TOOLBAR_ID = 3;
// Flags of the tabs' pane records.
unsigned int const PANE_RECORD_FLAGS = 0x4000;

// Every pane operation below goes to m_pane and does nothing while it is null, as in a tabbed
// window before its first addTab. In a tabbed window m_pane is the pane of the last tab added, not
// the selected tab.
class TableWindow : public ITableWindow, public IPersistent {
public:
    TableWindow(string const& title, bool tabbed);

    // --- the current pane's operations ---
    void addColumn(IColumn* column, string const& title, unsigned int width, string const& postfix,
                   bool visible, IFilterFactory* filterFactory) override {
        if (m_pane)
            m_pane->addColumn(column, title, width, postfix, visible, filterFactory);
    }
    void addFilter(string const& title, IFilterFactory* filterFactory) override {
        if (m_pane)
            m_pane->addFilter(title, filterFactory);
    }
    void setColumnVisible(int index, bool visible) override {
        if (m_pane)
            m_pane->setColumnVisible(index, visible);
    }
    void setColumnVisible(string const& title, bool visible) override {
        if (m_pane)
            m_pane->setColumnVisible(title, visible);
    }
    void setFilter(ITableFilter* filter, IEnum* values) override {
        if (m_pane)
            m_pane->setFilter(filter, values);
    }
    void setFilter(TableAcceptFunction accept, TablePrepareFunction prepare,
                   IEnum* values) override {
        if (m_pane)
            m_pane->setFilter(accept, prepare, values);
    }
    void addToTopBar(IWindow* window) override {
        if (m_pane)
            m_pane->addToTopBar(window);
    }
    // The window's own margins, not the pane's.
    void setMargins(Insets const& margins) override { m_mdi->setInsets(margins); }
    void setContainer(IGenericMap* map) override {
        if (m_pane)
            m_pane->setContainer(map);
    }
    void addSource(IBase* source) override {
        if (m_pane)
            m_pane->addSource(source);
    }
    void setSelector(IMapFamily* family, IEnum* keys) override {
        if (m_pane)
            m_pane->setSelector(family, keys);
    }
    void addLinkedSource(IMapFamily* family) override {
        if (m_pane)
            m_pane->addLinkedSource(family);
    }
    // Null without a pane, like getTable.
    IGenericMap* getContainer() override { return m_pane ? m_pane->getContainer() : nullptr; }
    IWindow* getTable() override { return m_pane ? m_pane->getTable() : nullptr; }
    void setTreeMode(bool on) override {
        if (m_pane)
            m_pane->setTreeMode(on);
    }
    void addFreezeButton() override {
        if (m_pane)
            m_pane->addFreezeButton();
    }
    void setToolbar(IToolbar* toolbar) override {
        if (m_pane)
            m_pane->setToolbar(toolbar);
    }
    // Without a pane the index is -1, and setMenuItemEnabled with it then does nothing either.
    int addMenuItem(string const& label, EventListener* action, bool needsObject) override {
        return m_pane ? m_pane->addMenuItem(label, action, needsObject) : -1;
    }
    void setMenuItemEnabled(int index, bool enabled) override {
        if (m_pane)
            m_pane->setMenuItemEnabled(index, enabled);
    }
    void addStatusField(IObject* object, member const& m, IConvertor* convertor, bool hideNone,
                        unsigned int width) override {
        if (m_pane)
            m_pane->addStatusField(object, m, convertor, hideNone, width);
    }
    void setCopyHooks(ICopyHooks* hooks) override {
        if (m_pane)
            m_pane->setCopyHooks(hooks);
    }
    void setPasteHooks(IPasteHooks* hooks) override {
        if (m_pane)
            m_pane->setPasteHooks(hooks);
    }
    void load(IMessage* settings) override;
    void save(IMessage* settings, unsigned int tag) override;

    // --- tabs ---
    void addTab(string const& title) override;
    void addTabPage(string const& title, IBase* page) override;
    ITablePane* getPane() override { return m_pane; }

    // restore and store are the persistence names for load and save, so the settings manager and
    // pane callers share one path.
    void restore(IMessage* settings) override { load(settings); }
    void store(IMessage* settings, unsigned int tag) override { save(settings, tag); }

    void* cast(unsigned int id) override;

private:
    void onDestroyed(IBase*);

    // The outer window. Its destruction ends this object's self-reference through onDestroyed.
    Reference<IMDIPane> m_mdi;
    // Set only in a tabbed window; load, save and addTabPage branch on it.
    Reference<ITabbedPane> m_tabs;
    Reference<ITablePane> m_pane;
    // The tabs' panes in tab order; the tab strip holds them.
    vector<ITablePane*> m_panes;
    Reference<EventListener> m_destroyListener;
    // A reference on this object held by itself, so the window lives on after its creator lets go,
    // until the MDI pane is destroyed.
    Reference<IBase> m_self;
};

TableWindow::TableWindow(string const& title, bool tabbed) {
    m_self = static_cast<ITableWindow*>(this);
    m_mdi = createMDIPane(title, nullptr, 0, 0);
    m_destroyListener = createMemberListener(this, &TableWindow::onDestroyed);
    // The listener is attached before registration, so every registration is matched by the
    // unregister in onDestroyed.
    m_mdi->addDestroyListener(m_destroyListener);
    // Ties this object's load and save to the MDI pane's settings record.
    registerPersistent(m_mdi.get(), static_cast<IPersistent*>(this));
    // A tabbed window centres the empty tab strip and keeps the MDI pane's own insets; panes come
    // later from addTab.
    if (tabbed) {
        m_tabs = createTabbedPane();
        m_mdi->setCenter(m_tabs);
        return;
    }
    m_pane = createTablePane(true, false);
    // The pane is placed through its window face, asked for by id.
    m_mdi->setCenter(static_cast<IWindow*>(m_pane->cast(IWindow::ID)));
    m_mdi->setInsets(Insets(0, 0, 1, 1));
}

void TableWindow::addTab(string const& title) {
    // m_pane now holds a reference too, and every pane operation moves to this newest pane.
    ITablePane* pane = createTablePane(true, false);
    m_pane = pane;
    // m_panes keeps the order of addTab calls. Pages added through addTabPage alone are not in it,
    // so save and load count only these panes.
    m_panes.push_back(pane);
    addTabPage(title, pane);
}

void TableWindow::addTabPage(string const& title, IBase* page) {
    // Only a tabbed window has a strip to add to.
    if (!m_tabs)
        toolkitAssert("api/tablepane", 1131);
    m_tabs->addTab(title, page, 0);
}

void TableWindow::load(IMessage* settings) {
    // A single pane reads straight from the window's own record, with no "panes" or "active" keys.
    if (!m_tabs) {
        if (m_pane)
            m_pane->load(settings);
        return;
    }
    vector<unsigned int> ids;
    if (readPaneRecordIds(settings, ids)) {
        // Pane i loads from the record whose id stands i-th under "panes".
        for (unsigned int i = 0; i < m_panes.size() && i < ids.size(); ++i) {
            // A null record is skipped, leaving that pane unchanged.
            if (IMessage* record = getSettings(ids[i], nullptr, PANE_RECORD_FLAGS))
                m_panes[i]->load(record);
        }
    }
    unsigned int active = 0;
    // A missing, malformed or out-of-range "active" leaves the current selection as it is.
    if (readActiveTab(settings, &active) && active < (unsigned int)m_tabs->getTabCount())
        m_tabs->select((int)active);
}

void TableWindow::save(IMessage* settings, unsigned int tag) {
    if (!m_tabs) {
        if (m_pane)
            m_pane->save(settings, tag);
        return;
    }
    vector<unsigned int> ids;
    // Its result is ignored: an absent key just leaves ids empty, and fitPaneRecordIds pads it.
    readPaneRecordIds(settings, ids);
    // With 2 stored ids and 3 panes, ids becomes [a, b, NO_PANE_RECORD]. With 4 stored ids, the
    // fourth is dropped.
    fitPaneRecordIds(ids, m_panes.size());
    for (unsigned int i = 0; i < m_panes.size(); ++i) {
        unsigned int id = ids[i];
        // getSettings may write another id back through its second argument. Storing it in ids[i]
        // keeps "panes" naming the record actually used.
        IMessage* record = getSettings(id, &id, tag + 1);
        ids[i] = id;
        m_panes[i]->save(record, tag + 1);
    }
    // Written after the loop, so it holds the ids that getSettings returned.
    writePaneRecordIds(settings, ids);
    writeActiveTab(settings, (unsigned int)m_tabs->getSelected());
}

void* TableWindow::cast(unsigned int id) {
    // The order decides the answer: own id first, then TOOLBAR_ID from the pane, and every other
    // id from the MDI pane (IWindow included).
    if (id == ITableWindow::ID)
        return static_cast<ITableWindow*>(this);
    if (id == TOOLBAR_ID && m_pane)
        return m_pane->cast(id);
    return m_mdi->cast(id);
}

void TableWindow::onDestroyed(IBase*) {
    // The local reference keeps this object alive through the method, since clearing m_self may
    // drop the last reference.
    Reference<IBase> keep(m_self);
    unregisterPersistent(m_mdi.get(), static_cast<IPersistent*>(this));
    m_self = nullptr;
}

} // namespace

ITableWindow* createTableWindow(string const& title, bool tabbed) {
    // The new object already holds a reference on itself through m_self.
    return new TableWindow(title, tabbed);
}
