// The query and selector windows under Wine with fakes. Query: a request
// without parameters runs at once and shows no buttons; "Start" runs only
// on a valid form, "Get" stands alone; the title and default button follow
// the run; Stop and Close end it; a closeWhenDone window closes itself.
// Selector: the combo lists the pages, the window
// follows the active flag only while the chosen page was active, and a
// page without active object is never chosen by the window.
#include <windows.h>

#include "common/row_record.h"
#include "data/function_factory.h"
#include "data/object_map.h"
#include "data/object_query.h"
#include "fake_view.h"
#include "values/text_convertors.h"
#include "objwin/object_commands.h"
#include "objwin/object_pane_window.h"
#include "objwin/query_window.h"
#include "objwin/selector_window.h"
#include "objwin/table_pane.h"
#include "uik/mdi.h"
#include "uik/toolbar.h"
#include "uik/toolbar_button.h"
#include "widgets/combo_box.h"
#include "widgets/label.h"
#include "widgets/status_bar.h"
#include "widgets/widget_gui.h"
#include "window_fakes.h"

#include <gtest/gtest.h>

namespace {

// The path passed as it stands to createObjectMap when a FakeQuery builds its result map.
unsigned int const RESULTS_PATH[] = {30, 3, 0xFFFFFFFFu};

// Counts every event it hears. The fixture hangs one on each opened frame's destroy listeners, so
// count is the number of frames destroyed in the test so far.
struct Counter : EventListener {
    void onEvent(IBase*) override { ++count; }
    int count = 0;
};

// A query that records what the window asks of it and lets the test tell
// the window that a run began or ended.
class FakeQuery : public IObjectQuery {
public:
    // The request's owner becomes the fake query. running starts at the value the test gives, so a
    // window can open on a query that is already in a run. Results is a real object map built from
    // a function factory around makeRow, and the table pane shows this map.
    explicit FakeQuery(IObject* request, bool running = false)
        : request(request), running(running),
          results(createObjectMap(createFunctionObjectFactory(makeRow, NO_SELECTOR_KEY),
                                  RESULTS_PATH, false, 0)) {
        request->setOwner(this);
    }
    // Clears the back pointer on the request, which the Reference may keep alive after the query
    // is gone.
    ~FakeQuery() override { request->setOwner(nullptr); }
    // Answers only OBJECT_QUERY_ID and gives null for any other id.
    void* cast(unsigned int id) override { return id == OBJECT_QUERY_ID ? this : nullptr; }
    void addListener(IObject*, EventListener*) override {}
    void removeListener(IObject*, EventListener*) override {}
    void commit(IObject*, EventListener*) override {}
    void refresh(IObject*, unsigned int) override {}
    string getProviderName() override { return "fake"; }
    void changed(IObject*) override {}
    void setRefresh(unsigned int, unsigned int) override {}
    // The window registers here. tellRunning fires at this listener, and the Start test checks
    // that it is null again once the window has closed.
    void setStateListener(EventListener* l) override { state = l; }
    void clearStateListener() override { state = nullptr; }
    bool isRunning() override { return running; }
    IObject* getRequest() override { return request; }
    ObjectMap* getResults() override { return results; }
    IObject* getStatus() override { return nullptr; }
    void setStartCommand(unsigned int, bool) override {}
    void setCancelCommand(unsigned int, bool) override {}
    void setGetAllCommand(unsigned int, bool) override {}
    // start and cancel only count calls and leave running untouched. The test must call
    // tellRunning to make the window see a run begin or end.
    void start(EventListener*) override { ++starts; }
    void cancel(EventListener*) override { ++cancels; }
    void addResultListener(EventListener*) override {}
    void removeResultListener(EventListener*) override {}
    // The flag changes before the event fires, so a listener that calls isRunning while handling
    // the event already sees the new state.
    void tellRunning(bool now) {
        running = now;
        fire(state, new RunningEvent(now));
    }

    Reference<IObject> request;
    bool running;
    Reference<ObjectMap> results;
    Reference<EventListener> state;
    int starts = 0;
    int cancels = 0;
};

// A request with a name and a number: it packs to fields, so it has
// parameters.
Row* namedRequest(char const* name) {
    // Only the name is set; whatever parameters the request has come from Row's packer.
    Row* row = new Row;
    row->name = name;
    return row;
}

// The texts of the toolbar's buttons that have one, in order.
std::string buttonTexts(IToolbar* toolbar) {
    std::string texts;
    // getChild(nullptr) gives the first child, and passing a child gives the one after it; the
    // loop ends at null.
    for (IWindow* child = toolbar->getChild(nullptr); child; child = toolbar->getChild(child)) {
        // Only children that answer IDefaultButton::ID are taken as buttons, so the static_cast to
        // ToolbarButton is done only on them.
        if (!child->cast(IDefaultButton::ID))
            continue;
        ToolbarButton* button = static_cast<ToolbarButton*>(child);
        // The window's own buttons, not the toolbar's overflow button.
        if (button->getId() < 0 || button->getId() > 3)
            continue;
        string const& text = button->buttonText();
        // Buttons without a caption are skipped, so the result holds only captions joined by
        // single spaces, for example "Start Stop Close".
        if (text.empty())
            continue;
        texts += texts.empty() ? "" : " ";
        texts += text.c_str();
    }
    return texts;
}

class QueryWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A host frame filled by an MDI workspace; every window a test opens is added to this
        // workspace.
        host = new wgui::Host(Rect(Point(40, 40), Point(520, 360)));
        host->fillWithChild = true;
        workspace = createMDIWorkspace();
        host->add(workspace);
        wgui::open(host);
    }
    // Destroying the host takes down the workspace and any window still open. The pump runs the
    // pending messages before the next test starts.
    void TearDown() override {
        host->destroy();
        wgui::pump();
    }
    // closeWhenDone and single go straight to createQueryWindow; the 0 and true are passed as they
    // stand. The destroy listener is added before the window is shown, and the final pump runs the
    // messages of opening, during which a request without parameters starts its run.
    void open(FakeQuery* q, bool closeWhenDone = false, bool single = false) {
        query = q;
        window = createQueryWindow(query, 0, closeWhenDone, true, single);
        frame = static_cast<IWindow*>(window->cast(IWindow::ID));
        frame->addDestroyListener(destroyed);
        workspace->add(frame);
        frame->setBounds(nullptr, Rect(10, 10, 460, 300), 0);
        frame->setVisible(true);
        wgui::pump();
    }
    // Null when the window has no toolbar, as for a request without parameters.
    IToolbar* toolbar() { return static_cast<IToolbar*>(window->cast(IToolbar::ID)); }

    Reference<wgui::Host> host;
    IMDIWorkspace* workspace = nullptr;
    Reference<FakeQuery> query;
    // One counter serves every window opened in a test, so it keeps counting across the windows
    // that ButtonsByKind opens one after another.
    Reference<Counter> destroyed = new Counter;
    Reference<IObjectPane> window;
    IWindow* frame = nullptr;
};

TEST_F(QueryWindowTest, WithoutParametersItRunsAtOnceAndHasNoButtons) {
    // NamedRecord is the request without parameters here, so opening the window alone calls start
    // once.
    open(new FakeQuery(new NamedRecord("Neighbours")));
    EXPECT_EQ(1, query->starts);
    EXPECT_EQ(nullptr, toolbar());
    ITablePane* table = static_cast<ITablePane*>(window->cast(ITablePane::ID));
    ASSERT_NE(nullptr, table);
    // The table pane's container is the query's own results map.
    EXPECT_EQ(static_cast<IGenericMap*>(query->results.get()), table->getContainer());
    // 1006 is the window interface every object-pane window shares.
    EXPECT_NE(nullptr, static_cast<ObjectPaneWindow*>(window->cast(1006)));
    // Without a toolbar the run state changes only the title.
    query->tellRunning(true);
    EXPECT_EQ(string("Neighbours (Running)"), frame->getText());
    query->tellRunning(false);
    EXPECT_EQ(string("Neighbours"), frame->getText());
}

TEST_F(QueryWindowTest, StartRunsOnAValidFormAndTheTitleFollowsTheRun) {
    open(new FakeQuery(namedRequest("Scan")));
    EXPECT_EQ(0, query->starts) << "a query with parameters waits for Start";
    // A view that reports itself invalid must keep Start from reaching the query.
    FakeView* view = new FakeView(1);
    view->valid = false;
    window->registerView("count", view);
    // Button 0 is Start, 1 is Stop and 2 is Close, matching the order that buttonTexts reads.
    toolbar()->click(0);
    EXPECT_EQ(0, query->starts);
    view->valid = true;
    toolbar()->click(0);
    EXPECT_EQ(1, query->starts);
    query->tellRunning(true);
    EXPECT_EQ(string("Scan (Running)"), frame->getText());
    toolbar()->click(1);
    EXPECT_EQ(1, query->cancels);
    query->tellRunning(false);
    EXPECT_EQ(string("Scan"), frame->getText());
    toolbar()->click(2);
    EXPECT_EQ(1, destroyed->count);
    EXPECT_FALSE(query->state) << "the closed window let go of the query";
    // Checked as at least two: Stop gives one cancel, and closing may cancel again.
    EXPECT_GE(query->cancels, 2);
}

TEST_F(QueryWindowTest, ButtonsByKind) {
    // Each case lists the captions expected in order: single shows Get and no Stop, and
    // closeWhenDone drops Close.
    struct Case {
        bool closeWhenDone;
        bool single;
        char const* first;
        bool stop;
        bool close;
    } const cases[] = {
        {false, false, "Start", true, true},
        {false, true, "Get", false, true},
        {true, false, "Start", true, false},
    };
    for (Case const& c : cases) {
        // open replaces query and window. The previous frame was destroyed and pumped at the end
        // of the last pass, so toolbar() reads the new window.
        open(new FakeQuery(namedRequest("Lookup")), c.closeWhenDone, c.single);
        ASSERT_NE(nullptr, toolbar());
        std::string expected = c.first;
        expected += c.stop ? " Stop" : "";
        expected += c.close ? " Close" : "";
        EXPECT_EQ(expected, buttonTexts(toolbar())) << c.single << c.closeWhenDone;
        frame->destroy();
        wgui::pump();
    }
}

TEST_F(QueryWindowTest, OpenedWhileRunningAndClosingWhenDone) {
    // The query is already running at open and closeWhenDone is set. The title shows the run at
    // once, and the end of the run destroys the frame without any click.
    open(new FakeQuery(namedRequest("Trace"), true), true);
    EXPECT_EQ(string("Trace (Running)"), frame->getText());
    query->tellRunning(false);
    EXPECT_EQ(1, destroyed->count);
}

// A page object whose role-7 flag the test sets; its owner tells the
// window of every change.
class PageState : public IObject {
public:
    // The packer exposes active under ROLE_ACTIVE.
    IPacker* getPacker() override;
    bool active = false;
};

IPacker* PageState::getPacker() {
    // Built once and cached in a function-local static, so every PageState shares it. The offset
    // of active is measured on a probe, from the IObject base to the field, so the same element
    // reads the flag of any PageState.
    static Reference<IPacker> packer;
    if (!packer) {
        PageState probe;
        char* base = reinterpret_cast<char*>(static_cast<IObject*>(&probe));
        member flag;
        init(flag, (unsigned int)(reinterpret_cast<char*>(&probe.active) - base),
             mbr_type_generic(1));
        packer = createPacker();
        packer->add(ROLE_ACTIVE, createBoolElement(flag, kx::bool_id(0x12)));
        destroy(flag);
    }
    return packer;
}

// Keeps the listeners the window registers. set changes a page's flag and then tells every
// listener, whichever page changed.
class PageOwner : public FakeAction {
public:
    void addListener(IObject*, EventListener* l) override {
        listeners.push_back(Reference<EventListener>(l));
    }
    // Removes only the first matching entry, so a listener added twice must be removed twice.
    void removeListener(IObject*, EventListener* l) override {
        for (unsigned int i = 0; i < listeners.size(); ++i)
            if (listeners[i].get() == l) {
                listeners.erase(listeners.begin() + i);
                return;
            }
    }
    void set(PageState* page, bool active) {
        page->active = active;
        // The loop runs over a copy, so a listener that adds or removes listeners while handling
        // the event does not disturb it.
        vector<Reference<EventListener>> copy(listeners);
        for (Reference<EventListener>& l : copy)
            fire(l, createEvent());
    }
    vector<Reference<EventListener>> listeners;
};

class SelectorTest : public QueryWindowTest {
protected:
    // Creates three pages, A, B and C. Only A and B get a page object, so C has none and the
    // window never picks it on its own. Every page object is owned by the shared PageOwner,
    // through which the test changes the flags.
    void openSelector() {
        selector = createSelectorWindow("Tunnels");
        for (int i = 0; i < 3; ++i) {
            pages[i] = new PageState;
            pages[i]->setOwner(owner);
            Reference<IWindow> page(createStackPane(0, Insets(8, 8, 8, 8)));
            page->add(createLabel(string("The page of tunnel ") + char('A' + i), true));
            selector->addPage(string("Tunnel ") + char('A' + i), page,
                              i < 2 ? pages[i].get() : nullptr);
        }
        frame = static_cast<IWindow*>(selector->cast(IWindow::ID));
        frame->addDestroyListener(destroyed);
        workspace->add(frame);
        frame->setBounds(nullptr, Rect(10, 10, 400, 260), 0);
        frame->setVisible(true);
        wgui::pump();
    }
    // The chosen page, or -1.
    int chosen() {
        unsigned int value = 0;
        // -1 when the combo holds no value.
        return combo()->getValue(value) ? static_cast<int>(value) : -1;
    }
    IComboBox* combo() {
        // Returns the first child of the frame's MDI pane that answers IComboBox::ID, or null if
        // there is none.
        IMDIPane* mdi = static_cast<IMDIPane*>(frame->cast(IMDIPane::ID));
        for (IWindow* child = mdi->getChild(nullptr); child; child = mdi->getChild(child))
            if (IComboBox* box = static_cast<IComboBox*>(child->cast(IComboBox::ID)))
                return box;
        return nullptr;
    }

    Reference<PageOwner> owner = new PageOwner;
    Reference<PageState> pages[3];
    Reference<ISelectorWindow> selector;
};

TEST_F(SelectorTest, FollowsTheActivePageOnlyWhileTheChoiceWasActive) {
    openSelector();
    ASSERT_NE(nullptr, combo());
    string name;
    ASSERT_TRUE(selector->getName(2, &name));
    EXPECT_EQ(string("Tunnel C"), name);

    // No flag is set yet, so choosePage leaves the combo without a value.
    selector->choosePage();
    EXPECT_EQ(-1, chosen()) << "no page active, nothing chosen";
    owner->set(pages[1], true);
    EXPECT_EQ(1, chosen()) << "the first active page";
    owner->set(pages[0], true);
    EXPECT_EQ(1, chosen()) << "the chosen page is still active";
    owner->set(pages[1], false);
    EXPECT_EQ(0, chosen()) << "the chosen page went inactive: follow";

    // C was chosen while it had no active page object, so the flag changes that follow must not
    // move the choice.
    combo()->setValue(2); // the user picks a page that is never active
    owner->set(pages[0], false);
    owner->set(pages[1], true);
    EXPECT_EQ(2, chosen()) << "a page chosen while inactive stays";

    frame->destroy();
    wgui::pump();
    // Every listener the window registered with the page owner must be gone once the frame is
    // destroyed.
    EXPECT_EQ(0u, owner->listeners.size()) << "the window let go of the page owners";
}

// A service's selector shows a page even when no page object is active: the
// first, unless an active one is there to choose.
TEST_F(SelectorTest, ShowFirstPagePrefersAnActivePageAndElseTheFirst) {
    openSelector();
    selector->showFirstPage();
    EXPECT_EQ(0, chosen()) << "none active: the first page";
    combo()->setValue(2);
    selector->showFirstPage();
    EXPECT_EQ(2, chosen()) << "a page is chosen: it stays";
    frame->destroy();
    wgui::pump();

    // A fresh selector with no prior choice. The flag is set directly without firing, so
    // showFirstPage has to read it itself.
    openSelector();
    pages[1]->active = true;
    selector->showFirstPage();
    EXPECT_EQ(1, chosen()) << "the active page before the first";
    frame->destroy();
    wgui::pump();
}

} // namespace
