// The object pane (see object_pane.h). One view group per object, the main
// object's first; the top layout pane's destruction ends the form: the
// groups (and their views) go, the holders stop, and the pane lets go of
// its own reference. Calls that need a layout the pane lacks (a tab call
// without tabs) come from descriptor files, which are outside input: they
// are logged and ignored. Fields that come before the first field tab or
// grid cell are kept: on the page of the descriptor's first field tab,
// above that tab's own fields (a page "General" only when no field tab
// takes them), or in a first grid cell.
#include "objwin/object_pane.h"

#include "base/keys.h"
#include "base/stream.h"
#include "base/vector.h"
#include "data/change_events.h"
#include "data/object.h"
#include "data/object_holder.h"
#include "data/object_map.h"
#include "views/view_group.h"
#include "objwin/condition_group.h"
#include "objwin/field_section.h"
#include "objwin/object_grid.h"
#include "objwin/sub_object_list.h"
#include "objwin/view_placement.h"
#include "uik/dpi.h"
#include "uik/panes.h"
#include "uik/settings_manager.h"
#include "uik/tabs.h"
#include "data/error_text.h"
#include "widgets/field_pane.h"

namespace {

unsigned int const PERSISTENT_ID = 108;
unsigned int const TOOLBAR_ID = 3;
unsigned int const HOLDER_REFRESH_MS = 1000;
int const GRID_CELL_INSET = 6;
// The page of the fields a tabbed form gives before its first tab, when no
// field tab of its own follows to take them.
char const FIRST_PAGE_TITLE[] = "General";

// Exactly one of three layouts is built at construction: a tab layout, a grid, or a single stack
// with one field pane. Views are registered in the view group of the current object and placed in
// the current field pane, which later calls may switch. In the tab and grid layouts, the first
// field pane is made lazily by requireFieldPane, addFieldTab or addGridCell.
class ObjectPane : public IObjectPane, public IPersistent, public IConditionHost {
public:
    ObjectPane(IObject* object, int layout, bool scrollable)
        : m_object(object), m_scrollable(scrollable) {
        // Taken before any other step, so the pane keeps itself alive even if the caller drops its
        // reference early.
        m_self = this;
        // Must run before topWindow() is used on the next lines, since topWindow() returns
        // whichever window the layout built.
        buildLayout(layout);
        m_destroyListener = createMemberListener(this, &ObjectPane::onDestroyed);
        topWindow()->addDestroyListener(m_destroyListener);
        // Creates the main object's group, so it is always first in m_groups and is searched first
        // by findView.
        setObject(object);
    }

    // Only the pane's own interface, the persistence interface and the toolbar are answered here;
    // every other id is delegated to the top window.
    void* cast(unsigned int id) override {
        if (id == IObjectPane::ID)
            return static_cast<IObjectPane*>(this);
        if (id == PERSISTENT_ID)
            return static_cast<IPersistent*>(this);
        if (id == TOOLBAR_ID)
            return m_toolbar.get();
        return topWindow()->cast(id);
    }

    IView* lookupView(char const* slotName, void* record) override {
        // The record is taken to be an IObject; a null record searches every group.
        return findView(static_cast<IObject*>(record), slotName);
    }

    void setFieldInsets(Insets const& insets) override {
        if (requireFieldPane("setFieldInsets"))
            m_fieldPane->setInsets(insets);
    }

    void addView(char const* name, IView* view, string const& caption) override {
        Reference<IView> hold(view);
        // While a sub list is set as redirect, it takes every added view instead of the pane. The
        // hold reference above keeps a view passed with count 0 alive on each early return.
        if (m_redirect) {
            m_redirect->addView(view, caption);
            return;
        }
        // requireFieldPane may create the field pane here: the leading page in a tab layout, or a
        // first cell in a grid.
        if (!view || !m_group || !requireFieldPane("addView"))
            return;
        m_group->add(name, view);
        placeView(m_fieldPane, view, caption);
    }

    void addView(IView* view, ConditionGroup* condition, string const& caption) override {
        Reference<IView> hold(view);
        if (m_redirect) {
            m_redirect->addView(view, condition, caption);
            return;
        }
        // Goes through the named overload with no name, so the redirect, null view and field pane
        // checks are applied once there.
        addView(nullptr, view, caption);
        // The condition is attached only when a current group exists.
        if (condition && m_group)
            condition->addView(view);
    }

    // Registers the view in the current group without placing it in any pane.
    void registerView(char const* name, IView* view) override {
        Reference<IView> hold(view);
        if (view && m_group)
            m_group->add(name, view);
    }

    void addRow(IWindow* row) override {
        if (row && requireFieldPane("addRow"))
            m_fieldPane->insertWideAfter(row, nullptr);
    }

    void addPersistent(IPersistent* child) override {
        if (child)
            m_persistents.push_back(Reference<IPersistent>(child));
    }

    void setToolbar(IWindow* toolbar) override { m_toolbar = toolbar; }

    // Returns the first match in group order, which starts with the main object's group; a null
    // object matches every group.
    IView* findView(IObject* object, char const* name) override {
        for (Reference<ViewGroup>& group : m_groups) {
            if (object && group->object() != object)
                continue;
            if (IView* view = group->find(name))
                return view;
        }
        return nullptr;
    }

    ConditionGroup* createCondition(bool hide) override {
        ConditionGroup* condition = createConditionGroup(this, hide);
        m_conditions.push_back(Reference<ConditionGroup>(condition));
        return condition;
    }

    IObject* setObject(IObject* object) override {
        // While redirected, the sub list also takes object switches.
        if (m_redirect)
            return m_redirect->setObject(object);
        Reference<IObject> previous(m_current);
        // A null object, or any call after the window is destroyed, leaves the current object
        // unchanged and returns it.
        if (!object || m_destroyed)
            return previous.get();
        m_current = object;
        m_group = nullptr;
        // An object that has already been shown reuses its group, so switching back to it does not
        // register its views twice.
        for (Reference<ViewGroup>& group : m_groups)
            if (group->object() == object)
                m_group = group;
        if (!m_group) {
            // A new group is created for an object not seen before, with the object's current
            // owner.
            m_group = createViewGroup(object, object->getOwner());
            m_groups.push_back(m_group);
        }
        return previous.get();
    }

    IObject* addHolder(IObject* object, unsigned int const* path, unsigned int command) override {
        if (!object || m_destroyed)
            return m_current.get();
        // A holder becomes its object's owner: an object that has one (a
        // table's row) stays with it, and the form shows it as it is kept.
        if (object->getOwner())
            return setObject(object);
        // Reached only for an object without an owner: a holder is created to fetch it on its own.
        Reference<IObjectHolder> holder(createObjectHolder(object, path, false));
        // When the main object is a row of a map, the holder selects by the main object's id.
        if (asObjectMap(m_object->getOwner()))
            holder->setSelector(kx::STD_ID, m_object->getID());
        holder->setGetCommand(command, true);
        // The holder refreshes on the period HOLDER_REFRESH_MS.
        holder->setRefresh(HOLDER_REFRESH_MS, 0);
        // The switch is made before open(), so the group exists before the holder fetches
        // anything.
        IObject* previous = setObject(object);
        m_holders.push_back(holder);
        holder->open();
        // A main object without an id has not yet been added to its owner. Only the first holder
        // installs the listener; onMainObjectEvent sets the selector on every holder once the add
        // arrives.
        if (!m_object->hasID() && m_holders.size() == 1 && m_object->getOwner()) {
            m_idListener = createMemberListener(this, &ObjectPane::onMainObjectEvent);
            m_object->getOwner()->addListener(m_object, m_idListener);
        }
        return previous;
    }

    bool isChanged() override {
        for (Reference<ViewGroup>& group : m_groups)
            if (group->isChanged())
                return true;
        return false;
    }

    void describeEdits(vector<string>& out) override {
        for (Reference<ViewGroup>& group : m_groups)
            group->describeEdits(out);
    }

    void reload() override {
        placeLeadingPage();
        // The loop runs over a copy, so a reload that adds groups, or destroys the window and
        // clears m_groups, cannot disturb the iteration or release a group mid-call.
        vector<Reference<ViewGroup>> groups(m_groups);
        for (Reference<ViewGroup>& group : groups)
            group->reload();
    }

    void update() override {
        vector<Reference<ViewGroup>> groups(m_groups);
        for (Reference<ViewGroup>& group : groups)
            group->update();
    }

    bool save(bool showErrors) override {
        vector<Reference<ViewGroup>> groups(m_groups);
        // Every group is validated before any group is saved, so a failing form saves nothing.
        // Only the first invalid group reports, and only when showErrors is set and the text is
        // not empty.
        for (Reference<ViewGroup>& group : groups) {
            string title, text;
            if (group->validate(title, text))
                continue;
            if (showErrors && !text.empty())
                showError(title, text);
            return false;
        }
        for (Reference<ViewGroup>& group : groups)
            group->save();
        return true;
    }

    bool waitForResolve(EventListener* listener) override {
        bool running = false;
        // Every group is asked, with no early exit, so each running repair gets the listener; the
        // result is true if any repair is still running.
        for (Reference<ViewGroup>& group : m_groups)
            if (group->waitForResolve(listener))
                running = true;
        return running;
    }

    void cancelResolve() override {
        for (Reference<ViewGroup>& group : m_groups)
            group->cancelResolve();
    }

    void addTab(string const& title, IBase* page) override {
        if (!requireTabs("addTab") || !page)
            return;
        // Placed first, so the waiting "General" page lands ahead of this tab.
        placeLeadingPage();
        m_tabs->addTab(title, page, 0);
    }

    // The first field tab takes the page of the fields before it.
    void addFieldTab(string const& title, unsigned int order) override {
        if (!requireTabs("addFieldTab"))
            return;
        // The first field tab takes over the page of the earlier fields under its own title and
        // order. m_fieldPane stays that page's pane, so the tab's own fields follow below them.
        if (m_leadingPage) {
            m_tabs->addTab(title, m_leadingPage, order);
            m_leadingPage = nullptr;
            return;
        }
        // Otherwise a new scrollable field pane on a new page becomes current, and later fields go
        // there.
        m_fieldPane = createFieldPane(m_scrollable);
        m_tabs->addTab(title, fieldPage(m_fieldPane), order);
    }

    void useFieldTab(string const& title) override {
        if (!requireTabs("useFieldTab"))
            return;
        placeLeadingPage();
        // The found page must have the shape fieldPage builds: a window whose first child is a
        // field pane. Any other shape is logged and ignored.
        IBase* page = m_tabs->findPage(title);
        IWindow* window = page ? static_cast<IWindow*>(page->cast(IWindow::ID)) : nullptr;
        IWindow* first = window ? window->getChild(nullptr) : nullptr;
        IFieldPane* pane = first ? static_cast<IFieldPane*>(first->cast(IFieldPane::ID)) : nullptr;
        if (!pane) {
            logStream << "object pane: no field tab \"" << title << "\"" << endl;
            return;
        }
        m_fieldPane = pane;
    }

    void selectTab(int index) override {
        if (!requireTabs("selectTab"))
            return;
        placeLeadingPage();
        // An index outside the tab count is silently ignored.
        if (index >= 0 && index < m_tabs->getTabCount())
            m_tabs->select(index);
    }

    void addGridCell() override {
        if (!m_grid) {
            logStream << "object pane: addGridCell needs the grid layout" << endl;
            return;
        }
        // Each call appends a new cell to the grid and makes it current; later fields go into that
        // cell.
        m_fieldPane = createFieldPane(false);
        m_fieldPane->setInsets(cellInsets());
        m_grid->add(m_fieldPane);
    }

    SubObjectList* addSubList(IView* discriminator) override {
        if (!discriminator || !m_current || !requireFieldPane("addSubList"))
            return nullptr;
        // The list is placed in the current field pane with no tab of its own (null tabs, page 0).
        return addList(createSubObjectList(m_fieldPane, m_current, discriminator, nullptr, 0));
    }

    SubObjectList* addSubList(IObject* object, member const& field) override {
        if (!object || !m_current || !requireFieldPane("addSubList"))
            return nullptr;
        return addList(createSubObjectList(m_fieldPane, m_current, object, field, nullptr, 0));
    }

    SubObjectList* addSubListTab(string const& title, IView* discriminator) override {
        if (!discriminator || !m_current)
            return nullptr;
        // The list gets a tab page of its own, and that page's pane becomes current. Fields added
        // afterwards go on the list's tab until another tab or cell is chosen.
        int const page = addListTab("addSubListTab", title);
        if (page < 0)
            return nullptr;
        return addList(createSubObjectList(m_fieldPane, m_current, discriminator, m_tabs, page));
    }

    SubObjectList* addSubListTab(string const& title, IObject* object,
                                 member const& field) override {
        if (!object || !m_current)
            return nullptr;
        int const page = addListTab("addSubListTab", title);
        if (page < 0)
            return nullptr;
        return addList(createSubObjectList(m_fieldPane, m_current, object, field, m_tabs, page));
    }

    ObjectGrid* addObjectGrid(string const& title, unsigned int columns) override {
        if (!m_current || !requireFieldPane("addObjectGrid"))
            return nullptr;
        // The grid is registered as an unnamed view in the current group, which then holds it; the
        // returned pointer is the group's.
        Reference<ObjectGrid> grid(createObjectGrid(m_current, title, columns));
        addView(nullptr, grid, string());
        return grid.get();
    }

    // Setting null ends the redirect.
    void setRedirect(SubObjectList* list) override { m_redirect = list; }

    FieldSection* addSection(string const& title, bool* expanded) override {
        if (!m_group || !requireFieldPane("addSection"))
            return nullptr;
        // The section is given the current group and field pane, and is itself registered in that
        // group.
        FieldSection* section = createFieldSection(m_group, m_fieldPane, title, expanded);
        m_group->add(nullptr, section);
        return section;
    }

    void restore(IMessage* message) override {
        // The waiting page is placed before the tab state loads, so the tab count matches the one
        // that was stored.
        placeLeadingPage();
        if (m_tabs)
            m_tabs->loadState(message);
        for (Reference<IPersistent>& child : m_persistents)
            child->restore(message);
    }

    void store(IMessage* message, unsigned int level) override {
        if (m_tabs)
            m_tabs->storeState(message, level);
        for (Reference<IPersistent>& child : m_persistents)
            child->store(message, level);
    }

    void conditionApplied(ConditionGroup* changed, bool hideMode) override {
        // Hiding rows changes the form's size; merely disabling them does not.
        if (hideMode)
            topWindow()->relayout();
        reevaluateConditions(changed);
    }

private:
    void buildLayout(int layout) {
        // Layout 1 gives tabs, any value above 1 gives a grid with that many columns, and 0 or
        // less gives the stack.
        if (layout == 1) {
            m_tabs = createTabbedPane();
            return;
        }
        if (layout > 1) {
            m_grid = createGridPane(0, 0, false);
            m_grid->setColumns(layout);
            return;
        }
        // Four equal margins of 0.4 em, scaled to the screen's pixels.
        int margin = emsToPixels(0.4f);
        m_stack = createStackPane(0, Insets(margin, margin, margin, margin));
        m_fieldPane = createFieldPane(m_scrollable);
        m_fieldPane->setInsets(Insets());
        m_stack->add(m_fieldPane);
    }

    // Adds the list as a view without name or caption; the group that
    // registers it holds it.
    SubObjectList* addList(SubObjectList* made) {
        // The list's count becomes owned by the group that registers it; the local reference only
        // spans the call.
        Reference<SubObjectList> list(made);
        addView(nullptr, list, string());
        return list.get();
    }

    // A field pane of its own as a new tab page; it becomes current.
    // Returns the page's index, or -1 when the pane has no tabs.
    int addListTab(char const* operation, string const& title) {
        if (!requireTabs(operation))
            return -1;
        placeLeadingPage();
        // A list tab's pane is always scrollable, whatever was asked at construction, and uses the
        // grid cell insets.
        m_fieldPane = createFieldPane(true);
        m_fieldPane->setInsets(cellInsets());
        return m_tabs->addTab(title, m_fieldPane, 0);
    }

    static Insets cellInsets() {
        return Insets(GRID_CELL_INSET, GRID_CELL_INSET, GRID_CELL_INSET, GRID_CELL_INSET);
    }

    IWindow* topWindow() {
        // Only one of the three windows is set, according to the layout chosen in buildLayout.
        if (m_tabs)
            return m_tabs.get();
        if (m_grid)
            return m_grid.get();
        return m_stack.get();
    }

    // A tab page that holds the field pane.
    IWindow* fieldPage(IFieldPane* fields) {
        int margin = emsToPixels(0.4f);
        IWindow* page = createStackPane(0, Insets(margin, margin, margin, margin));
        fields->setInsets(Insets());
        page->add(fields);
        return page;
    }

    // The fields before the first field tab wait on a page of their own for
    // that tab to take it; anything else that places a page first (or the
    // form's first reload) shows it as "General", ahead of the others.
    void placeLeadingPage() {
        if (!m_leadingPage)
            return;
        // The page is held locally while the member is cleared, so it stays alive through addTab.
        Reference<IWindow> page(m_leadingPage);
        m_leadingPage = nullptr;
        m_tabs->addTab(FIRST_PAGE_TITLE, page, 0);
    }

    bool requireFieldPane(char const* operation) {
        // In a tab layout, the first fields get a pane on a leading page that is not yet a tab. It
        // waits for addFieldTab to take it, or for placeLeadingPage to add it as "General".
        if (!m_fieldPane && m_tabs) {
            m_fieldPane = createFieldPane(m_scrollable);
            m_leadingPage = fieldPage(m_fieldPane);
        } else if (!m_fieldPane && m_grid)
            addGridCell();
        if (m_fieldPane)
            return true;
        logStream << "object pane: " << operation << " without a field pane" << endl;
        return false;
    }

    bool requireTabs(char const* operation) {
        if (m_tabs)
            return true;
        logStream << "object pane: " << operation << " needs the tab layout" << endl;
        return false;
    }

    // A view hidden or disabled by one condition is an inactive source for
    // the others. Passes repeat while a pass changes something, at most once
    // per condition, so two conditions that switch each other cannot loop.
    void reevaluateConditions(ConditionGroup* changed) {
        // Evaluating a condition can call conditionApplied again; that nested call returns at
        // once, and the outer passes take up its effects.
        if (m_evaluating)
            return;
        m_evaluating = true;
        vector<Reference<ConditionGroup>> conditions(m_conditions);
        // With n conditions this makes at most n+1 passes; two conditions, for example, give
        // passes 0, 1 and 2. The condition that triggered the call is skipped in the first pass
        // only.
        for (unsigned int pass = 0; pass <= conditions.size(); ++pass) {
            bool any = false;
            for (Reference<ConditionGroup>& condition : conditions)
                if (condition.get() != changed && condition->evaluate())
                    any = true;
            if (!any)
                break;
            changed = nullptr;
        }
        m_evaluating = false;
    }

    void onMainObjectEvent(IBase* event) {
        // Only the add matters here: it is when the device gives the main object its id.
        if (asContainerEvent(event)->getKind() != CONTAINER_ADDED)
            return;
        for (Reference<IObjectHolder>& holder : m_holders)
            holder->setSelector(kx::STD_ID, m_object->getID());
        // Dropped after the first add, so the selector is set once.
        dropIdListener();
    }

    void dropIdListener() {
        if (!m_idListener)
            return;
        // Kept alive across removeListener, since clearing the member could otherwise drop the
        // last reference before the call.
        Reference<EventListener> listener(m_idListener);
        m_idListener = nullptr;
        if (IObjectOwner* owner = m_object->getOwner())
            owner->removeListener(m_object, listener);
    }

    void onDestroyed(IBase*) {
        // m_self is cleared last, so this local reference keeps the pane alive until the method
        // ends.
        Reference<ObjectPane> keep(this);
        // From here on, setObject and addHolder change nothing.
        m_destroyed = true;
        // Releasing the groups releases their views; the holders are then stopped.
        m_groups.clear();
        m_group = nullptr;
        m_current = nullptr;
        for (Reference<IObjectHolder>& holder : m_holders)
            holder->close();
        dropIdListener();
        m_conditions.clear();
        m_redirect = nullptr;
        m_leadingPage = nullptr;
        m_self = nullptr;
    }

    Reference<ITabbedPane> m_tabs;
    // The page of the fields before the first field tab, until a tab takes it.
    Reference<IWindow> m_leadingPage;
    Reference<IGridPane> m_grid;
    Reference<IWindow> m_stack;
    Reference<IFieldPane> m_fieldPane;
    Reference<SubObjectList> m_redirect;
    Reference<IObject> m_object;
    Reference<IObject> m_current;
    Reference<ViewGroup> m_group;
    vector<Reference<ViewGroup>> m_groups;
    vector<Reference<IObjectHolder>> m_holders;
    Reference<EventListener> m_idListener;
    Reference<IWindow> m_toolbar;
    vector<Reference<ConditionGroup>> m_conditions;
    vector<Reference<IPersistent>> m_persistents;
    Reference<EventListener> m_destroyListener;
    // Holds the pane on itself from construction until the top window is destroyed, so the form
    // lives as long as its window and not only as long as the caller's reference.
    Reference<ObjectPane> m_self;
    bool m_scrollable;
    bool m_evaluating = false;
    bool m_destroyed = false;
};

} // namespace

// The pane's own reference is taken in the constructor; layout 1 selects tabs, above 1 a grid of
// that many columns, and otherwise a stack.
IObjectPane* createObjectPane(IObject* object, int layout, bool scrollable) {
    return new ObjectPane(object, layout, scrollable);
}
