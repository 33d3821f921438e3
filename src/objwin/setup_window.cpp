// The setup window keeps one object pane per step over the manager's record
// and shows the one of the manager's current step. Operations a wizard has
// no use for (its own insets, nested objects, plain tabs, grids) are broken
// invariants of the descriptor that fills it: logged and ignored.
#include "objwin/setup_window.h"

#include "base/stream.h"
#include "base/vector.h"
#include "data/object.h"
#include "data/setup_manager.h"
#include "uik/dpi.h"
#include "uik/mdi.h"
#include "uik/panes.h"
#include "uik/tabs.h"
#include "uik/toolbar.h"
#include "widgets/message_box.h"
#include "widgets/status_bar.h"

namespace {

// Toolbar ids. SPACER is the separator between Next and Cancel and gets no listener.
enum { BACK_BUTTON = 0, NEXT_BUTTON = 1, SPACER = 2, CANCEL_BUTTON = 3 };

// Shown when the final step brings no text of its own.
char const COMPLETED_TEXT[] = "Setup has completed successfully";

// An object pane as seen by the descriptor: each field tab it adds becomes a page pane over the
// manager's object, and form operations go to the newest page, the one being filled. The manager's
// step events choose the page shown, and Next saves the current page before moving the manager on.
// Whole-form calls (isChanged, reload, update, save) go to every page.
class SetupWindow : public IObjectPane {
public:
    explicit SetupWindow(ISetupManager* manager);

    // This forwarding goes to the last page added and yields null before the first page.
    IView* lookupView(char const* slotName, void* record) override {
        IObjectPane* page = lastPage("lookupView");
        return page ? page->lookupView(slotName, record) : nullptr;
    }
    void setFieldInsets(Insets const&) override { unsupported("setFieldInsets"); }
    // What comes before the first page is not shown, but kept while the
    // window lives: the form's filling still uses its views after adding them.
    void addView(char const* name, IView* view, string const& caption) override {
        // hold keeps a view that arrives with no reference from being freed during the call; when
        // no page takes it, ignored keeps it.
        Reference<IView> hold(view);
        if (IObjectPane* page = lastPage("addView"))
            page->addView(name, view, caption);
        else
            ignored.push_back(Reference<IBase>(view));
    }
    void addView(IView* view, ConditionGroup* condition, string const& caption) override {
        Reference<IView> hold(view);
        if (IObjectPane* page = lastPage("addView"))
            page->addView(view, condition, caption);
        else
            ignored.push_back(Reference<IBase>(view));
    }
    void registerView(char const* name, IView* view) override {
        Reference<IView> hold(view);
        if (IObjectPane* page = lastPage("registerView"))
            page->registerView(name, view);
        else
            ignored.push_back(Reference<IBase>(view));
    }
    void addRow(IWindow* row) override {
        Reference<IWindow> hold(row);
        if (IObjectPane* page = lastPage("addRow"))
            page->addRow(row);
        else
            ignored.push_back(Reference<IBase>(row));
    }
    void addPersistent(IPersistent* child) override;
    // Before the first page, the toolbar is dropped after the log line.
    void setToolbar(IWindow* toolbar) override {
        if (IObjectPane* page = lastPage("setToolbar"))
            page->setToolbar(toolbar);
    }
    IView* findView(IObject* object, char const* name) override {
        IObjectPane* page = lastPage("findView");
        return page ? page->findView(object, name) : nullptr;
    }
    ConditionGroup* createCondition(bool hide) override {
        IObjectPane* page = lastPage("createCondition");
        return page ? page->createCondition(hide) : nullptr;
    }
    IObject* setObject(IObject*) override {
        unsupported("setObject");
        return nullptr;
    }
    IObject* addHolder(IObject*, unsigned int const*, unsigned int) override {
        unsupported("addHolder");
        return nullptr;
    }
    bool isChanged() override;
    void reload() override;
    void update() override;
    bool save(bool showErrors) override;
    // The window never waits for repairs: waitForResolve always answers false and cancelResolve
    // does nothing.
    bool waitForResolve(EventListener*) override { return false; }
    void cancelResolve() override {}
    void addTab(string const&, IBase* page) override {
        Reference<IBase> hold(page);
        unsupported("addTab");
    }
    void addFieldTab(string const& title, unsigned int order) override;
    void useFieldTab(string const&) override { unsupported("useFieldTab"); }
    void selectTab(int index) override;
    void addGridCell() override { unsupported("addGridCell"); }
    FieldSection* addSection(string const& title, bool* expanded) override {
        IObjectPane* page = lastPage("addSection");
        return page ? page->addSection(title, expanded) : nullptr;
    }
    void* cast(unsigned int id) override;

private:
    void unsupported(char const* operation) {
        logStream << "setup window: " << operation << " is not supported; ignored" << endl;
    }
    // Returns the newest page, which the descriptor is filling. Before any addFieldTab, it logs
    // the operation and returns null, so the caller skips it.
    IObjectPane* lastPage(char const* operation) {
        if (!pagePanes.empty())
            return pagePanes.back();
        logStream << "setup window: " << operation << " before the first page; ignored" << endl;
        return nullptr;
    }
    IObjectPane* currentPage() {
        // current is -1 until a step is selected and may name a page not added yet; both cases
        // give null.
        return current >= 0 && current < static_cast<int>(pagePanes.size())
                   ? pagePanes[current].get()
                   : nullptr;
    }
    // Step ids count from 1 and tabs from 0, so step 3 selects tab 2.
    void selectCurrentStep() { selectTab(static_cast<int>(manager->getStepId()) - 1); }
    void enableButtons(bool enabled);
    void onButton(IBase* event);
    void next();
    void onStep(IBase* event);
    void onDestroyed(IBase*);
    string title() { return manager->getObject()->getName(); }

    Reference<ISetupManager> manager;
    Reference<IMDIPane> frame;
    Reference<ITabbedPane> pages;
    Reference<IToolbar> toolbar;
    Reference<IStatusBar> statusBar;
    Reference<MemberListener<SetupWindow>> managerListener;
    // One pane per field tab, in tab order; a page's index is its step id minus 1.
    vector<Reference<IObjectPane>> pagePanes;
    // Whatever was added before the first page, kept alive while the window lives.
    vector<Reference<IBase>> ignored;
    // The tab index of the manager's step; -1 before the first selection, so that selection always
    // goes through selectTab.
    int current;
    Reference<MemberListener<SetupWindow>> destroyListener;
    // The window's reference to itself, dropped in onDestroyed.
    Reference<IBase> self;
};

SetupWindow::SetupWindow(ISetupManager* manager)
    : manager(manager),
      frame(createMDIPane(manager->getObject()->getName(), nullptr, emsToPixels(0.4f), 0)),
      pages(createOneTabPane()), toolbar(createToolbar(false)), statusBar(createStatusBar()),
      managerListener(createMemberListener(this, &SetupWindow::onStep)), current(-1),
      destroyListener(createMemberListener(this, &SetupWindow::onDestroyed)),
      self(static_cast<IObjectPane*>(this)) {
    // The manager is reset before the window listens and selects, so the step selected below is
    // the one after the reset.
    manager->reset();
    manager->setStepListener(managerListener);
    int gap = emsToPixels(0.4f);
    frame->setAutoExpand(true);
    frame->setInsets(Insets(0, 0, 0, 0));
    frame->addDestroyListener(destroyListener);
    ISurroundedPane* body = createSurroundedPane(0, 0);
    frame->setCenter(body);
    body->setCenter(pages);
    body->setBottom(toolbar);
    toolbar->setMargins(Insets(gap, 0, gap - 1, gap));
    Reference<EventListener> buttons(createMemberListener(this, &SetupWindow::onButton));
    toolbar->addTrailingButton(BACK_BUTTON, "Back", nullptr, string());
    toolbar->addTrailingButton(NEXT_BUTTON, "Next", nullptr, string());
    toolbar->addTrailingSeparator(SPACER);
    toolbar->addTrailingButton(CANCEL_BUTTON, "Cancel", nullptr, string());
    // The spacer gets no listener; only the three buttons are heard.
    for (int id : {BACK_BUTTON, NEXT_BUTTON, CANCEL_BUTTON})
        toolbar->setListener(id, buttons);
    toolbar->setDefaultButton(NEXT_BUTTON);
    frame->setBottom(statusBar);
    statusBar->addField(0);
    // pages has no tabs yet, so this mainly records current; addFieldTab selects the step's page
    // once it is added.
    selectCurrentStep();
    enableButtons(true);
}

void* SetupWindow::cast(unsigned int id) {
    if (id == IObjectPane::ID)
        return static_cast<IObjectPane*>(this);
    if (id == IToolbar::ID)
        return toolbar.get();
    return frame->cast(id);
}

void SetupWindow::addPersistent(IPersistent* child) {
    if (IObjectPane* page = lastPage("addPersistent"))
        page->addPersistent(child);
}

void SetupWindow::addFieldTab(string const& title, unsigned int) {
    // Each page is a fresh pane over the manager's object; the order argument is not used.
    IObjectPane* page = createObjectPane(manager->getObject(), 0, true);
    // For example, step 2 sets current to 1. The second addFieldTab makes the size 2, and 2 - 1 ==
    // 1, so that tab is selected.
    pagePanes.push_back(Reference<IObjectPane>(page));
    int index = pages->addTab(title, static_cast<IWindow*>(page->cast(IWindow::ID)),
                              static_cast<unsigned int>(pagePanes.size()));
    // The window picks its step before the descriptor adds the pages: the
    // page of that step is shown as soon as it exists.
    if (static_cast<int>(pagePanes.size()) - 1 == current)
        pages->select(index);
}

void SetupWindow::selectTab(int index) {
    // Selecting the index already current does nothing.
    if (index == current)
        return;
    current = index;
    pages->select(index);
}

bool SetupWindow::isChanged() {
    for (Reference<IObjectPane>& page : pagePanes)
        if (page->isChanged())
            return true;
    return false;
}

void SetupWindow::reload() {
    for (Reference<IObjectPane>& page : pagePanes)
        page->reload();
}

void SetupWindow::update() {
    for (Reference<IObjectPane>& page : pagePanes)
        page->update();
}

bool SetupWindow::save(bool showErrors) {
    // Stops at the first page that fails; the pages after it are not saved.
    for (Reference<IObjectPane>& page : pagePanes)
        if (!page->save(showErrors))
            return false;
    return true;
}

void SetupWindow::enableButtons(bool enabled) {
    // Back is off on the first step even when the buttons are enabled.
    toolbar->setButtonEnabled(BACK_BUTTON, enabled && !manager->isFirstStep());
    toolbar->setButtonEnabled(NEXT_BUTTON, enabled);
}

void SetupWindow::onButton(IBase* event) {
    switch (asToolbarEvent(event)->getButtonID()) {
    case BACK_BUTTON:
        manager->back();
        break;
    case NEXT_BUTTON:
        next();
        break;
    case CANCEL_BUTTON:
        frame->destroy();
        break;
    }
}

void SetupWindow::next() {
    IObjectPane* page = currentPage();
    if (!page) {
        logStream << "setup window: no page for step " << manager->getStepId() << endl;
        return;
    }
    // Read before the save; manager->next receives true when nothing on this page was changed.
    bool changed = page->isChanged();
    if (!page->save(true))
        return;
    // The buttons stay disabled until the manager's next step event enables them again; a failed
    // save above leaves them enabled.
    enableButtons(false);
    manager->next(!changed);
}

void SetupWindow::onStep(IBase* event) {
    // hold keeps the window alive through frame->destroy, whose onDestroyed drops self.
    Reference<IBase> hold(self);
    SetupStepEvent* step = asSetupStepEvent(event);
    string text = step->getText();
    if (step->isFinal()) {
        // The final step closes the window, then reports the step's text, or COMPLETED_TEXT, under
        // the object's name.
        string name = title();
        frame->destroy();
        showMessageBox(name, text.empty() ? string(COMPLETED_TEXT) : text, nullptr);
        return;
    }
    // A non-final step with text shows it and stays on the current page with the buttons enabled
    // again.
    if (!text.empty()) {
        enableButtons(true);
        showMessageBox(title(), text, nullptr);
        return;
    }
    // Otherwise the window moves to the manager's step, refreshes that page from the record and
    // shows the step's title in the status bar.
    selectCurrentStep();
    if (IObjectPane* page = currentPage())
        page->update();
    statusBar->setFieldText(0, manager->getStepTitle());
    enableButtons(true);
}

void SetupWindow::onDestroyed(IBase*) {
    Reference<IBase> hold(self);
    self = nullptr;
    // From here on, step events no longer reach this window.
    manager->clearStepListener(managerListener);
}

} // namespace

IObjectPane* createSetupWindow(ISetupManager* manager) {
    return new SetupWindow(manager);
}

// A null object, or an owner that is not a setup manager, gives no window.
IObjectPane* createSetupWindow(IObject* object) {
    IObjectOwner* owner = object ? object->getOwner() : nullptr;
    ISetupManager* manager = asSetupManager(owner);
    return manager ? createSetupWindow(manager) : nullptr;
}
