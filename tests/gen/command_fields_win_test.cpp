// Command slots with fields of their own under Wine, against the simulated
// device's table in-process: the fixture set's "Fans" map. A row's form
// opens its doit window from its button; what is typed there goes out with
// the row's id when the window runs, and Cancel sends nothing. The table's
// button opens one window for the selected rows and, after one Yes, sends
// one request per row; a refused one shows its error and keeps the window.
// Each request is seen on the device side. The form's button gap is as wide
// as its descriptor asks. A context menu's button in a table window opens
// once per selected row. Screenshot desc-doit-fields.png.
#include <windows.h>

#include "widgets/widget_gui.h"

#include "base/keys.h"
#include "data/login_info.h"
#include "data/object_map.h"
#include "devsim/core/service_util.h"
#include "devsim/core/table_service.h"
#include "gen/container_map.h"
#include "gen/service.h"
#include "gen/slot_contextmenu.h"
#include "gen/jsparser.h"
#include "link/connection.h"
#include "link/link_test_util.h"
#include "objwin/object_producer.h"
#include "objwin/table_window.h"
#include "parse_helpers.h"
#include "uik/dpi.h"
#include "uik/mdi.h"
#include "uik/toolbar.h"
#include "uik/toolbar_button.h"
#include "data/error_text.h"
#include "widgets/table.h"
#include "widgets/text_edit.h"
#include "widgets/window_manager.h"
#include "state_link_win.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<unsigned int> const FANS_PATH = {0x33, 1};
unsigned int const SET_SPEED = 0x40;
unsigned int const BOOST = 0x41;
kx::u32_id const SPEED_KEY(0x11);
kx::u32_id const PERCENT_KEY(0x12);
kx::string_id const REASON_KEY(0x13);

// The fans' commands at {0x33, 1}: every request is kept as the device
// took it; the table service answers the rest.
class FanCommands : public devsim::IDeviceService {
public:
    bool handle(devsim::DeviceSession&, kx::message const& request, kx::message& reply) override {
        if (!devsim::addressedTo(request, FANS_PATH))
            return false;
        unsigned int command = request.getU32(kx::SYS_CMD, 0);
        if (command != SET_SPEED && command != BOOST)
            return false;
        requests.push_back(request);
        if (refuse)
            reply.merge(devsim::errorReply(kx::ERROR_FAILED, "fan stuck"));
        return true;
    }
    std::vector<kx::message> of(unsigned int command) const {
        std::vector<kx::message> out;
        for (kx::message const& m : requests)
            if (m.getU32(kx::SYS_CMD, 0) == command)
                out.push_back(m);
        return out;
    }
    std::vector<kx::message> requests;
    bool refuse = false;
};

class WorkspaceHost : public IWindowHost {
public:
    explicit WorkspaceHost(IMDIWorkspace* workspace) : m_workspace(workspace) {}
    Rect getWorkArea() override {
        Rect c = m_workspace->getClientAreaBounds();
        return Rect(0, 0, c.width(), c.height());
    }
    IWindow* getWorkspace() override { return m_workspace; }
    void activate(IWindow* window) override { m_workspace->activatePane(window); }
    void lookupsDone() override {}

private:
    IMDIWorkspace* m_workspace;
};

ToolbarButton* buttonIn(IWindow* toolbar, char const* text) {
    for (IWindow* child = toolbar->getChild(nullptr); child; child = toolbar->getChild(child)) {
        ToolbarButton* button = static_cast<ToolbarButton*>(child);
        if (child->cast(IDefaultButton::ID) && std::string(button->buttonText().c_str()) == text)
            return button;
    }
    return nullptr;
}

// The first toolbar under the window with buttons of both texts (the
// second may be null), other than the one left out.
IToolbar* toolbarWith(IWindow* window, char const* text, char const* also = nullptr,
                      IToolbar* except = nullptr) {
    if (IToolbar* toolbar = static_cast<IToolbar*>(window->cast(IToolbar::ID)))
        if (toolbar != except && buttonIn(toolbar, text) && (!also || buttonIn(toolbar, also)))
            return toolbar;
    for (IWindow* child = window->getChild(nullptr); child; child = window->getChild(child))
        if (IToolbar* found = toolbarWith(child, text, also, except))
            return found;
    return nullptr;
}

Table* tableIn(IWindow* window) {
    if (Table* table = static_cast<Table*>(window->cast(Table::ID)))
        return table;
    for (IWindow* child = window->getChild(nullptr); child; child = window->getChild(child))
        if (Table* found = tableIn(child))
            return found;
    return nullptr;
}

std::vector<std::string> errorBoxes;
void recordError(string const& caption, string const& text) {
    errorBoxes.push_back(std::string(caption.c_str()) + ": " + text.c_str());
}

class CommandFieldsGui : public ::testing::Test {
protected:
    void SetUp() override {
        top = new wgui::Host(Rect(Point(0, 0), Point(880, 440)));
        top->fillWithChild = true;
        workspace = createMDIWorkspace();
        top->add(workspace);
        wgui::open(top);
        host = new WorkspaceHost(workspace);
        // The window manager holds the host too: each lets go of its own hold.
        host->addRef();
        initWindowManager(host, nullptr);

        link = newAdminLink();
        commands = new FanCommands;
        link->device.addService(commands);
        devsim::TableConfig config;
        config.path = FANS_PATH;
        config.objects = 2;
        table = new devsim::TableService(config);
        link->device.addService(table);
        logInAdmin(link);
        ASSERT_TRUE(getLogin()->isLoggedIn());
        errorBoxes.clear();
        setErrorBoxPresenter(recordError);

        text = readFile(std::string(TOLVEX_SOURCE_DIR) +
                        "/tests/fixtures/descriptors/model/services.jg") +
               " ";
        ASSERT_GT(parser.feed(text.data(), static_cast<unsigned>(text.size())), 0);
        JSNode* service = nullptr;
        for (JSNode* s = parser.result()->firstChild(); s; s = s->next)
            if (JSNode* name = s->child("name"))
                if (name->is("CommandFields"))
                    service = s;
        ASSERT_NE(service, nullptr);
        fans = static_cast<CMap*>(mapContainerFromNode(service->child("c")->firstChild()));
        ASSERT_TRUE(fans->realize());
        fans->init();
        fans->start();
        waitFor([&] { return fans->getModel() && fans->getModel()->find(2) != nullptr; });
        ASSERT_NE(fans->getModel()->find(2), nullptr);
    }
    void TearDown() override {
        closeAllWindows();
        wgui::pumpFor(20);
        if (fans) {
            if (fans->getModel())
                fans->getModel()->close();
            fans->release();
            delete fans;
        }
        stopWindowManager();
        top->destroy();
        wgui::pumpFor(20);
        top = nullptr;
        host->release();
        setErrorBoxPresenter(nullptr);
        releaseLogin();
        releaseLooper();
        releaseConnection();
        link = nullptr;
    }
    void pump() { pumpLink(link); }
    template <class Done> bool waitFor(Done done) {
        for (int i = 0; i < 100 && !done(); ++i)
            pump();
        return done();
    }
    // toolbarWith over the workspace's windows.
    IToolbar* inPanes(char const* text, char const* also = nullptr, IToolbar* except = nullptr) {
        for (unsigned int i = 0; i < workspace->getPaneCount(); ++i)
            if (IToolbar* found = toolbarWith(workspace->getPane(i), text, also, except))
                return found;
        return nullptr;
    }
    // The toolbar of the doit window whose run button says the text, once
    // the window manager has placed it; the window it was opened from has a
    // button of that text too.
    IToolbar* doitWindow(char const* run, IToolbar* from) {
        IToolbar* found = nullptr;
        waitFor([&] { return (found = inPanes(run, "Cancel", from)) != nullptr; });
        return found;
    }
    // Moves the workspace's window holding the toolbar, keeping its size
    // (a Rect is made of an origin and a size).
    void moveWindowOf(IToolbar* toolbar, Point const& to) {
        for (unsigned int i = 0; i < workspace->getPaneCount(); ++i) {
            IWindow* pane = workspace->getPane(i);
            IWindow* up = toolbar;
            while (up && up != pane)
                up = up->getParent();
            if (!up)
                continue;
            Rect r = pane->getBounds();
            pane->setBounds(nullptr, Rect(to, Point(r.width(), r.height())), 0);
            wgui::pumpFor(20);
            Rect moved = pane->getBounds();
            EXPECT_EQ(moved.width(), r.width());
            EXPECT_EQ(moved.height(), r.height());
        }
    }
    bool doitWindowGone(char const* run, IToolbar* from) {
        return waitFor([&] { return inPanes(run, "Cancel", from) == nullptr; });
    }
    // Clicks Yes or No on the question box of that title.
    bool answer(char const* title, bool yes) {
        HWND box = nullptr;
        wgui::pump([&] { return (box = wgui::findOwnWindow("dalmarth_mbox", title)) != nullptr; },
                   2000);
        if (!box)
            return false;
        if (yes) {
            wgui::postKey(box, VK_RETURN);
        } else {
            IWindow* boxWindow = IWindow::findWindow(box);
            vector<IWindow*> buttons;
            boxWindow->getVisibleChildren(buttons);
            Rect r = buttons.back()->getBounds(); // Yes, then No
            wgui::postClick(box, Point((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        }
        wgui::pump([&] { return !IsWindow(box); }, 2000);
        pump();
        return !IsWindow(box);
    }
    void shot(char const* name) {
        HWND handle = top->getHandle();
        RedrawWindow(handle, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        wgui::pumpFor(30);
        EXPECT_TRUE(wgui::saveClientPNG(handle, wgui::screenshotDir() + "/" + name));
    }

    Reference<wgui::Host> top;
    IMDIWorkspace* workspace = nullptr;
    WorkspaceHost* host = nullptr;
    Reference<linktest::DeviceLink> link;
    FanCommands* commands = nullptr;       // owned by the device session
    devsim::TableService* table = nullptr; // likewise
    std::string text;
    JSParser parser;
    CMap* fans = nullptr;
};

TEST_F(CommandFieldsGui, AFormsCommandSendsWhatItsWindowTookForTheRow) {
    IObject* fan = fans->getModel()->find(2);
    ASSERT_TRUE(openObjectWindow(fan));
    IToolbar* form = nullptr;
    waitFor([&] { return (form = inPanes("Set Speed")) != nullptr; });
    ASSERT_NE(form, nullptr);
    // One object at most: the button of "max" 2 is left out of the form.
    EXPECT_EQ(buttonIn(form, "Boost"), nullptr);
    ASSERT_NE(buttonIn(form, "Calibrate All"), nullptr);
    // The gap between the two buttons is as long as the descriptor asks.
    Rect set = buttonIn(form, "Set Speed")->getBounds();
    Rect calibrate = buttonIn(form, "Calibrate All")->getBounds();
    int between =
        set.bottom <= calibrate.top ? calibrate.top - set.bottom : calibrate.left - set.right;
    EXPECT_EQ(between, 2 + dpiScale(24) + 2);

    // Cancel: the window goes and nothing reaches the device.
    form->click(buttonIn(form, "Set Speed")->getId());
    IToolbar* window = doitWindow("Change Speed", form);
    ASSERT_NE(window, nullptr);
    window->click(buttonIn(window, "Cancel")->getId());
    EXPECT_TRUE(doitWindowGone("Change Speed", form));
    EXPECT_TRUE(commands->requests.empty());

    // Apply: the typed speed goes out for this row.
    form->click(buttonIn(form, "Set Speed")->getId());
    window = doitWindow("Change Speed", form);
    ASSERT_NE(window, nullptr);
    std::vector<IWindow*> edits;
    collectEdits(window->getParent(), edits);
    ASSERT_EQ(edits.size(), 1u);
    typeInto(edits[0], "77");
    moveWindowOf(form, Point(24, 24));
    shot("desc-doit-fields.png");
    window->click(buttonIn(window, "Change Speed")->getId());
    ASSERT_TRUE(waitFor([&] { return !commands->of(SET_SPEED).empty(); }));
    kx::message sent = commands->of(SET_SPEED)[0];
    EXPECT_EQ(sent.getU32(kx::STD_ID, 0), fan->getID());
    EXPECT_EQ(sent.getU32(SPEED_KEY, 0), 77u);
    EXPECT_TRUE(doitWindowGone("Change Speed", form));
    EXPECT_EQ(commands->requests.size(), 1u);
    EXPECT_TRUE(errorBoxes.empty());
}

TEST_F(CommandFieldsGui, ATablesCommandRunsOncePerSelectedRowAfterOneYes) {
    IBase* made = fans->createWindow(false);
    IWindow* frame = made ? static_cast<IWindow*>(made->cast(IWindow::ID)) : nullptr;
    ASSERT_NE(frame, nullptr);
    openWindow(frame, "table");
    pump();
    frame->setBounds(nullptr, Rect(Point(4, 4), Point(560, 300)), 0);
    Table* rows = tableIn(frame);
    ASSERT_NE(rows, nullptr);
    waitFor([&] { return rows->getRowCount() == 2u; });
    IToolbar* bar = toolbarWith(frame, "Boost");
    ASSERT_NE(bar, nullptr);
    ToolbarButton* boost = buttonIn(bar, "Boost");
    EXPECT_FALSE(boost->isEnabled());                         // nothing selected
    EXPECT_TRUE(buttonIn(bar, "Calibrate All")->isEnabled()); // for no row
    rows->selectAll();
    pump();
    ASSERT_TRUE(boost->isEnabled());
    vector<unsigned int> two;
    rows->getSelectionInOrder(two);
    ASSERT_EQ(two.size(), 2u);

    bar->click(boost->getId());
    IToolbar* window = doitWindow("Boost", bar);
    ASSERT_NE(window, nullptr);
    std::vector<IWindow*> edits;
    collectEdits(window->getParent(), edits);
    ASSERT_EQ(edits.size(), 2u);
    typeInto(edits[0], "50");
    typeInto(edits[1], "heat");
    // One question for both rows; No keeps everything back.
    window->click(buttonIn(window, "Boost")->getId());
    ASSERT_TRUE(answer("Boost", false));
    EXPECT_TRUE(commands->requests.empty());

    bar->click(boost->getId());
    window = doitWindow("Boost", bar);
    ASSERT_NE(window, nullptr);
    commands->refuse = true; // the device refuses: the error shows, the window stays
    window->click(buttonIn(window, "Boost")->getId());
    ASSERT_TRUE(answer("Boost", true));
    ASSERT_TRUE(waitFor([&] { return commands->of(BOOST).size() == 2u; }));
    pump();
    ASSERT_EQ(errorBoxes.size(), 2u);
    EXPECT_NE(errorBoxes[0].find("Boost failed"), std::string::npos) << errorBoxes[0];
    EXPECT_NE(errorBoxes[0].find("fan stuck"), std::string::npos) << errorBoxes[0];
    EXPECT_EQ(doitWindow("Boost", bar), window);

    commands->refuse = false;
    commands->requests.clear();
    window->click(buttonIn(window, "Boost")->getId());
    ASSERT_TRUE(answer("Boost", true));
    ASSERT_TRUE(waitFor([&] { return commands->of(BOOST).size() == 2u; }));
    std::vector<kx::message> sent = commands->of(BOOST);
    for (unsigned int i = 0; i < 2; ++i) {
        EXPECT_EQ(sent[i].getU32(kx::STD_ID, 0), two[i]);
        EXPECT_EQ(sent[i].getU32(PERCENT_KEY, 0), 50u);
        EXPECT_EQ(std::string(sent[i].getString(REASON_KEY).c_str()), "heat");
    }
    EXPECT_TRUE(doitWindowGone("Boost", bar));

    // Three rows are more than "max" 2.
    table->addObject("fan-3", 3);
    pump();
    rows->selectAll();
    pump();
    EXPECT_FALSE(boost->isEnabled());
}

} // namespace

namespace {

// A type whose one object is shared, as holders and actions share theirs.
class SharedType : public CType {
public:
    IObject* getObject() override {
        if (!shared)
            shared = create();
        return shared.get();
    }
    Reference<IObject> shared;
};

CType* typeFrom(std::string text, CType* type) {
    text += " ";
    JSParser parser;
    EXPECT_GT(parser.feed(text.data(), static_cast<unsigned>(text.size())), 0);
    type->addSlotsFromNode(parser.result(), type->setupFromNode(parser.result()));
    EXPECT_TRUE(type->realize());
    return type;
}

std::vector<IObject*>* openedObjects = nullptr;
WindowOpener const RECORDING = {
    [](IWindowProducer*) { return false; },
    [](IObject* o) {
        openedObjects->push_back(o);
        return true;
    },
    [](IWindow*) {},
};

// The context menu's table button of a table window (not a bare pane) runs
// once for each selected row.
TEST_F(CommandFieldsGui, AContextMenuInATableWindowOpensForEverySelectedRow) {
    SharedType* dest = new SharedType;
    typeFrom("{title:'Fan Settings', c:[{type:'number', name:'Speed', id:'u11'}]}", dest);
    CService("cfw", "cfw-fans", "Fan Settings", 1).add(*dest);
    std::unique_ptr<CType> rows(
        typeFrom("{title:'Fans', c:[{type:'string', name:'Name', id:'s10', width:100},"
                 " {type:'number', name:'Speed', id:'u11', width:60},"
                 " {type:'contextmenu', name:'Settings', group:'cfw', open:'cfw-fans',"
                 " tab:'Fan Settings', globalbutton:1, link:[{src:'Speed', dst:'Speed'}]}]}",
                 ctype()));
    Reference<ITableWindow> window(createTableWindow("Fans", false));
    rows->addColumns(window);
    window->setContainer(fans->getModel());
    openWindow(window, "table");
    pump();
    Table* grid = tableIn(static_cast<IWindow*>(window->cast(IWindow::ID)));
    ASSERT_NE(grid, nullptr);
    waitFor([&] { return grid->getRowCount() == 2u; });
    grid->selectAll();
    pump();
    std::vector<IObject*> opened;
    openedObjects = &opened;
    WindowOpener const* before = setWindowOpener(&RECORDING);
    IToolbar* bar = static_cast<IToolbar*>(window->cast(IToolbar::ID));
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(buttonIn(bar, "Settings"), nullptr);
    bar->click(buttonIn(bar, "Settings")->getId());
    pump();
    setWindowOpener(before);
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened.empty() ? nullptr : opened[0], dest->shared.get());
    closeAllWindows();
    wgui::pumpFor(20);
    rows->release();
    dest->shared = nullptr;
}

} // namespace
