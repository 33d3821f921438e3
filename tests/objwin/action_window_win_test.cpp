// The action window under Wine with a fake action: a start runs only on a
// valid form (after background repairs), the title and buttons follow the
// action's run state, Stop and Close end the run, a closeWhenDone window
// closes itself, the destroyed window lets go of the action, and the
// running window's status fields show the reply. (The window's screenshot
// comes from the end-to-end test against the device, with a real form.)
#include <windows.h>

#include "fake_view.h"
#include "values/text_convertors.h"
#include "objwin/action_window.h"
#include "objwin/object_pane_window.h"
#include "uik/mdi.h"
#include "uik/toolbar.h"
#include "widgets/status_bar.h"
#include "widgets/widget_gui.h"
#include "window_fakes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Counter : EventListener {
    void onEvent(IBase*) override { ++count; }
    int count = 0;
};

class ActionWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        host = new wgui::Host(Rect(Point(40, 40), Point(420, 260)));
        host->fillWithChild = true;
        action = new FakeAction;
    }
    void TearDown() override {
        host->destroy();
        wgui::pump();
    }
    // A plain (non-workspace) window in the host.
    void open(bool closeWhenDone = false) {
        window = createActionWindow(action, 0, false, started, beforeStart, closeWhenDone);
        frame = static_cast<IWindow*>(window->cast(IWindow::ID));
        frame->addDestroyListener(destroyed);
        host->add(frame);
        wgui::open(host);
    }
    IToolbar* toolbar() { return static_cast<IToolbar*>(window->cast(IToolbar::ID)); }

    Reference<wgui::Host> host;
    Reference<FakeAction> action;
    Reference<Counter> started = new Counter;
    Reference<Counter> beforeStart = new Counter;
    Reference<Counter> destroyed = new Counter;
    Reference<IObjectPane> window;
    IWindow* frame = nullptr;
};

TEST_F(ActionWindowTest, StartRunsTheActionAndTheTitleFollowsItsState) {
    open();
    toolbar()->click(0);
    EXPECT_EQ(1, action->starts);
    EXPECT_EQ(1, beforeStart->count);
    EXPECT_EQ(started.get(), action->startDone.get());
    action->tellRunning(true);
    EXPECT_EQ(string("Ping (Running)"), frame->getText());
    action->tellRunning(false);
    EXPECT_EQ(string("Ping"), frame->getText());
    EXPECT_EQ(0, destroyed->count);
}

TEST_F(ActionWindowTest, InvalidFieldStartsNothing) {
    open();
    FakeView* view = new FakeView(1);
    view->valid = false;
    window->registerView("count", view);
    toolbar()->click(0);
    EXPECT_EQ(0, action->starts);
    EXPECT_EQ(0, beforeStart->count);
}

TEST_F(ActionWindowTest, StartWaitsForTheRepairThenRuns) {
    open();
    FakeView* view = new FakeView(1);
    view->valid = false;
    view->repairs = true;
    window->registerView("host", view);
    toolbar()->click(0);
    EXPECT_EQ(0, action->starts);
    ASSERT_TRUE(view->pending);
    view->valid = true;
    fire(view->pending, createEvent());
    EXPECT_EQ(1, action->starts);
}

TEST_F(ActionWindowTest, StopCancelsTheRunAndCancelsRepairs) {
    open();
    FakeView* view = new FakeView(1);
    view->valid = false;
    view->repairs = true;
    window->registerView("host", view);
    toolbar()->click(0);
    ASSERT_TRUE(view->pending);
    toolbar()->click(1);
    EXPECT_EQ(1, action->cancels);
    EXPECT_FALSE(view->pending);
}

TEST_F(ActionWindowTest, CloseWhenDoneClosesOnTheEndOfTheRunAndLetsGo) {
    open(true);
    toolbar()->click(0);
    action->tellRunning(true);
    EXPECT_EQ(0, destroyed->count);
    action->tellRunning(false);
    EXPECT_EQ(1, destroyed->count);
    EXPECT_FALSE(action->state);
    EXPECT_GE(action->cancels, 1);
}

TEST_F(ActionWindowTest, CloseButtonOnlyInTheWorkspaceAndNotWhenClosingItself) {
    struct Case {
        bool workspace;
        bool closeWhenDone;
        bool closes;
    } const cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    IMDIWorkspace* workspace = createMDIWorkspace();
    host->add(workspace);
    wgui::open(host);
    for (Case const& c : cases) {
        Reference<FakeAction> act(new FakeAction);
        Reference<IObjectPane> win(
            createActionWindow(act, 0, c.workspace, nullptr, nullptr, c.closeWhenDone));
        IWindow* f = static_cast<IWindow*>(win->cast(IWindow::ID));
        Reference<Counter> gone(new Counter);
        f->addDestroyListener(gone);
        workspace->add(f);
        f->setBounds(nullptr, Rect(10, 10, 300, 200), 0);
        wgui::pump();
        static_cast<IToolbar*>(win->cast(IToolbar::ID))->click(0);
        act->tellRunning(true);
        static_cast<IToolbar*>(win->cast(IToolbar::ID))->click(2);
        EXPECT_EQ(c.closes ? 1 : 0, gone->count) << c.workspace << c.closeWhenDone;
        if (c.closes) {
            // Closing while running ends the run and drops the state listener.
            EXPECT_GE(act->cancels, 1);
            EXPECT_FALSE(act->state);
        } else {
            f->destroy();
        }
        wgui::pump();
    }
}

TEST_F(ActionWindowTest, RunningWindowShowsTheReplyInItsStatusFields) {
    IMDIWorkspace* workspace = createMDIWorkspace();
    host->add(workspace);
    wgui::open(host);
    window = createActionWindow(action, 0, true, nullptr, nullptr, false);
    // 1006 is the window interface every object-pane window shares: the
    // window itself, as slots use it in any of them.
    ObjectPaneWindow* actionWindow = static_cast<ObjectPaneWindow*>(window->cast(1006));
    ASSERT_TRUE(actionWindow);
    EXPECT_EQ(static_cast<IObjectPane*>(actionWindow), window);
    frame = static_cast<IWindow*>(window->cast(IWindow::ID));
    // A selector's title view has no place here; the window ignores it.
    actionWindow->setTitleView("Mode", nullptr, string("unknown"));
    actionWindow->addStatusText(&action->reply->name);
    actionWindow->addStatusField(&action->reply->detail, textConvertor(0, 100, false), true, 3);
    action->reply->name = "42 replies";
    action->reply->detail = "3 ms";
    workspace->add(frame);
    frame->setBounds(nullptr, Rect(10, 10, 330, 190), 0);
    frame->setVisible(true);
    toolbar()->click(0);
    action->tellRunning(true);
    action->changed(action->reply);
    wgui::pump();
    wgui::pumpFor(100);
    EXPECT_EQ(string("Ping (Running)"), frame->getText());
    // The status bar sits somewhere under the frame.
    std::vector<IWindow*> todo(1, frame);
    IStatusBar* status = nullptr;
    while (!todo.empty() && !status) {
        IWindow* w = todo.back();
        todo.pop_back();
        status = static_cast<IStatusBar*>(w->cast(IStatusBar::ID));
        for (IWindow* c = w->getChild(nullptr); c; c = w->getChild(c))
            todo.push_back(c);
    }
    ASSERT_TRUE(status);
    EXPECT_EQ(string("42 replies"), status->getFieldText(0));
    EXPECT_EQ(string("3 ms"), status->getFieldText(1));
}

} // namespace
