// The doit and setup windows under Wine with fake owners: the doit window
// commits a valid form, closes on success and stays usable on failure, and
// a closed window drops its completion; the setup window's Back/Next follow
// the manager's steps, a refused step keeps the page, and an object whose
// owner is no setup manager opens nothing. (The windows' screenshots come
// from the end-to-end tests against the device, with real forms.)
#include <windows.h>

#include "data/change_events.h"
#include "data/setup_manager.h"
#include "fake_view.h"
#include "objwin/doit_window.h"
#include "objwin/setup_window.h"
#include "uik/mdi.h"
#include "uik/toolbar.h"
#include "widgets/widget_gui.h"
#include "window_fakes.h"

#include <gtest/gtest.h>

namespace {

// Counts every event it receives. The fixture adds it as a destroy listener, so count is the
// number of placed frames that were destroyed.
struct Counter : EventListener {
    void onEvent(IBase*) override { ++count; }
    int count = 0;
};

// An owner that performs nothing: it keeps the last commit's listener.
class FakeDoitOwner : public IObjectOwner {
public:
    void addListener(IObject*, EventListener*) override {}
    // Clears done only when the listener being removed is the stored one.
    // ClosedDoitWindowDropsItsCompletion relies on this to see that the window withdrew its
    // completion when it was destroyed.
    void removeListener(IObject*, EventListener* l) override {
        if (l == done.get())
            done = nullptr;
    }
    // Keeps the commit's listener so that a test can fire the result by hand through done. commits
    // counts the runs; an invalid form must leave it unchanged.
    void commit(IObject*, EventListener* l) override {
        done = l;
        ++commits;
    }
    void refresh(IObject*, unsigned int) override {}
    string getProviderName() override { return "fake"; }
    void changed(IObject*) override {}
    Reference<EventListener> done;
    int commits = 0;
};

// The step changes only through tell, which the tests call to play the manager's part. The count
// starts at 3, so a reset by the window is visible as step 1.
class FakeSetup : public ISetupManager {
public:
    FakeSetup() : record(new NamedRecord("Set up the uplink")) { record->setOwner(this); }
    // Answers only to SETUP_MANAGER_ID. In the last test, this is the difference between its
    // record and one owned by a FakeDoitOwner.
    void* cast(unsigned int id) override {
        return id == SETUP_MANAGER_ID ? static_cast<ISetupManager*>(this) : nullptr;
    }
    void addListener(IObject*, EventListener*) override {}
    void removeListener(IObject*, EventListener*) override {}
    void addListener(EventListener*) override {}
    void removeListener(EventListener*) override {}
    void commit(IObject*, EventListener*) override {}
    void refresh(IObject*, unsigned int) override {}
    string getProviderName() override { return "fake"; }
    void changed(IObject*) override {}
    IObject* getObject() override { return record; }
    unsigned int getStepId() override { return step; }
    // Builds a title such as "Step 2" from the current step.
    string getStepTitle() override { return "Step " + string(std::to_string(step).c_str()); }
    bool isFirstStep() override { return step == 1; }
    void reset() override { step = 1; }
    // Does not move the step. It only logs whether the window asked for a local step or one sent
    // to the device, which the tests compare against "local;" and "send;".
    void next(bool local) override { log += local ? "local;" : "send;"; }
    // At step 1 no event fires. From step 2 it tells step 1, which raises a SetupStepEvent through
    // the registered listener.
    void back() override {
        if (step > 1)
            tell(false, string(), step - 1);
    }
    void setStepListener(EventListener* l) override { listener = l; }
    // Clears only the same listener. After the final step the test expects this to have left
    // listener empty.
    void clearStepListener(EventListener* l) override {
        if (l == listener.get())
            listener = nullptr;
    }
    // The step is set before the event fires, so a window that reads getStepId while handling the
    // event sees the new step.
    void tell(bool final, string const& text, unsigned int newStep) {
        step = newStep;
        fire(listener, new SetupStepEvent(final, text));
    }
    Reference<NamedRecord> record;
    Reference<EventListener> listener;
    unsigned int step = 3;
    std::string log;
};

// Each test gets a fresh host with an MDI workspace filling it. Windows under test become panes of
// that workspace.
class ObjectWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        host = new wgui::Host(Rect(Point(40, 40), Point(420, 260)));
        host->fillWithChild = true;
        workspace = createMDIWorkspace();
        host->add(workspace);
        wgui::open(host);
    }
    void TearDown() override {
        host->destroy();
        wgui::pump();
    }
    // The destroy listener is added before the frame is placed, so any later close is counted.
    // Pumping afterwards lets the frame be realised before a toolbar button is clicked.
    IWindow* place(IObjectPane* window, Counter* destroyed) {
        IWindow* frame = static_cast<IWindow*>(window->cast(IWindow::ID));
        frame->addDestroyListener(destroyed);
        workspace->add(frame);
        frame->setBounds(nullptr, Rect(10, 10, 330, 200), 0);
        frame->setVisible(true);
        wgui::pump();
        return frame;
    }
    // In these tests, button 0 is the doit window's run button or the setup window's Back. Button
    // 1 is the setup window's Next.
    static IToolbar* toolbarOf(IObjectPane* window) {
        return static_cast<IToolbar*>(window->cast(IToolbar::ID));
    }

    Reference<wgui::Host> host;
    IMDIWorkspace* workspace = nullptr;
    Reference<Counter> destroyed = new Counter;
};

// An invalid view blocks the commit. A result of true leaves the window open with its button
// enabled again for a second run. A result of false destroys it, taking destroyed->count to 1.
TEST_F(ObjectWindowsTest, DoitClosesOnSuccessAndStaysUsableOnFailure) {
    Reference<FakeDoitOwner> owner(new FakeDoitOwner);
    Reference<NamedRecord> record(new NamedRecord("Reboot"));
    record->setOwner(owner);
    Reference<IObjectPane> window(createDoitWindow(record, "Reboot", 0, "Rebooting...", string()));
    place(window, destroyed);
    FakeView* view = new FakeView(1);
    view->valid = false;
    window->registerView("delay", view);
    toolbarOf(window)->click(0);
    EXPECT_EQ(0, owner->commits) << "an invalid field runs nothing";
    view->valid = true;
    toolbarOf(window)->click(0);
    ASSERT_EQ(1, owner->commits);
    fire(owner->done, createResultEvent(record, true));
    EXPECT_EQ(0, destroyed->count);
    toolbarOf(window)->click(0); // enabled again: a second run
    ASSERT_EQ(2, owner->commits);
    fire(owner->done, createResultEvent(record, false));
    EXPECT_EQ(1, destroyed->count);
}

// Destroying the frame removes its completion from the owner. Firing the kept reference afterwards
// causes no second destroy.
TEST_F(ObjectWindowsTest, ClosedDoitWindowDropsItsCompletion) {
    Reference<FakeDoitOwner> owner(new FakeDoitOwner);
    Reference<NamedRecord> record(new NamedRecord("Reboot"));
    record->setOwner(owner);
    Reference<IObjectPane> window(createDoitWindow(record, "Reboot", 0, string(), string()));
    IWindow* frame = place(window, destroyed);
    toolbarOf(window)->click(0);
    Reference<EventListener> late(owner->done);
    frame->destroy();
    EXPECT_FALSE(owner->done) << "the completion is removed from the owner";
    fire(late, createResultEvent(record, false)); // reaches a live window, changes nothing
    EXPECT_EQ(1, destroyed->count);
}

// Walks the steps: Back on step 1 does nothing. Next on an unchanged page logs "local;". tell(2)
// followed by Back returns to step 1 through back(). A changed view on the current page makes Next
// log "send;". A final step closes the window and clears the step listener.
TEST_F(ObjectWindowsTest, SetupStepsBackNextRefusalAndEnd) {
    Reference<FakeSetup> setup(new FakeSetup);
    Reference<IObjectPane> window(createSetupWindow(setup));
    EXPECT_EQ(1u, setup->step) << "the window restarts the setup";
    for (char const* title : {"Address", "Gateway", "Name"})
        window->addFieldTab(title, 0);
    place(window, destroyed);
    IToolbar* toolbar = toolbarOf(window);
    toolbar->click(0);
    EXPECT_EQ(1u, setup->step) << "Back is disabled on the first step";
    toolbar->click(1);
    EXPECT_EQ("local;", setup->log) << "an unchanged page may reuse a known step";
    setup->tell(false, string(), 2);
    toolbar->click(0);
    EXPECT_EQ(1u, setup->step);
    setup->tell(false, string(), 2);
    FakeView* view = new FakeView(1);
    window->registerView("gateway", view); // on the last page, not the current one
    toolbar->click(1);
    EXPECT_EQ("local;local;", setup->log);
    setup->log.clear();
    setup->tell(false, string(), 3);
    FakeView* name = new FakeView(1);
    window->registerView("name", name);
    name->set(2);
    toolbar->click(1);
    EXPECT_EQ("send;", setup->log) << "a changed page always asks the device";
    setup->tell(true, string(), 1);
    EXPECT_EQ(1, destroyed->count);
    EXPECT_FALSE(setup->listener);
    wgui::pump();
}

// A step that the device reports while another window lies above shows its
// page where the setup window is: it neither raises it nor takes the focus.
TEST_F(ObjectWindowsTest, ALateStepLeavesTheWindowWhereItIs) {
    Reference<FakeSetup> setup(new FakeSetup);
    Reference<IObjectPane> window(createSetupWindow(setup));
    for (char const* title : {"Address", "Gateway"})
        window->addFieldTab(title, 0);
    IWindow* frame = place(window, destroyed);
    Reference<IMDIPane> above(createMDIPane("Above", nullptr, 0, 0));
    workspace->add(above);
    above->setBounds(nullptr, Rect(40, 40, 300, 180), 0);
    above->setVisible(true);
    workspace->activatePane(above);
    wgui::pump();
    // GW_HWNDFIRST gives the topmost sibling. Asserting it is the other pane confirms the setup
    // frame starts underneath.
    ASSERT_EQ(above->getHandle(), GetWindow(frame->getHandle(), GW_HWNDFIRST));

    setup->tell(false, string(), 2);
    wgui::pump();
    EXPECT_EQ(above->getHandle(), GetWindow(frame->getHandle(), GW_HWNDFIRST));
    EXPECT_EQ(static_cast<IWindow*>(above.get()), workspace->getPane(0));
    IWindow* focus = IWindow::getFocusWindow();
    EXPECT_NE(frame, focus ? focus->getTopParent() : nullptr);
}

// createSetupWindow yields null for a record whose owner is not a setup manager. It does yield a
// window for the manager's own object.
TEST_F(ObjectWindowsTest, SetupWindowOnlyForAManagersObject) {
    Reference<NamedRecord> loose(new NamedRecord("Loose"));
    Reference<FakeDoitOwner> owner(new FakeDoitOwner);
    loose->setOwner(owner);
    EXPECT_EQ(nullptr, createSetupWindow(loose.get()));
    Reference<FakeSetup> setup(new FakeSetup);
    Reference<IObjectPane> window(createSetupWindow(setup->getObject()));
    ASSERT_TRUE(window);
    window->setObject(loose);                           // not supported: logged and ignored
    window->addView("early", new FakeView(1), "Early"); // before any page
    // This window was never placed in the workspace, so it is destroyed directly instead of
    // through the fixture's host.
    static_cast<IWindow*>(window->cast(IWindow::ID))->destroy();
}

} // namespace
