// The grid, number-table and embedded-table slots in a real form under
// Wine, over the simulated device's state service: the fixture form's grid
// shows its named cells, the number table its rows, the embedded table the
// rows of another path; a click on a row fills the item fields below it
// (the lowest selected row shown, not one a filter hides); a
// grid cell typed and committed with OK reaches the device. Screenshot
// slots-grids.png.
#include <windows.h>

#include "widgets/widget_gui.h"

#include "base/keys.h"
#include "data/login_info.h"
#include "data/object.h"
#include "data/object_map.h"
#include "data/packer.h"
#include "devsim/core/state_service.h"
#include "views/view.h"
#include "gen/ctype.h"
#include "gen/field_factory.h"
#include "gen/jsparser.h"
#include "gen/slot_grid.h"
#include "gen/views.h"
#include "link/connection.h"
#include "link/link_test_util.h"
#include "objwin/object_commands.h"
#include "objwin/object_window.h"
#include "objwin/table_pane.h"
#include "widgets/table.h"
#include "widgets/text_edit.h"
#include "device_state.h"
#include "parse_helpers.h"
#include "state_link_win.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string fixture(char const* name) {
    return readFile(std::string(TOLVEX_SOURCE_DIR) + "/tests/fixtures/descriptors/model/" + name) +
           " ";
}

void collectVisibleEdits(IWindow* window, std::vector<IWindow*>& out) {
    if (window->cast(ITextEdit::ID) && window->isVisible())
        out.push_back(window);
    for (IWindow* child = window->getChild(nullptr); child; child = window->getChild(child))
        collectVisibleEdits(child, out);
}

// The visible editors' texts, in window order.
std::vector<std::string> editTexts(IWindow* root) {
    std::vector<IWindow*> edits;
    collectVisibleEdits(root, edits);
    std::vector<std::string> out;
    for (IWindow* edit : edits)
        out.push_back(edit->getText().c_str());
    return out;
}

IWindow* editShowing(IWindow* root, char const* text) {
    std::vector<IWindow*> edits;
    collectVisibleEdits(root, edits);
    for (IWindow* edit : edits)
        if (std::string(edit->getText().c_str()) == text)
            return edit;
    return nullptr;
}

// A visible window of any kind showing the text (read-only fields too).
IWindow* windowShowing(IWindow* window, char const* text) {
    if (window->isVisible() && std::string(window->getText().c_str()) == text)
        return window;
    for (IWindow* child = window->getChild(nullptr); child; child = window->getChild(child))
        if (IWindow* found = windowShowing(child, text))
            return found;
    return nullptr;
}

CType* gridsType = nullptr;

void* makeGridsRow(kx::message const&) {
    return gridsType->create();
}

Table* tableOf(IView* view) {
    ITablePane* pane = view ? static_cast<ITablePane*>(view->cast(ITablePane::ID)) : nullptr;
    return pane ? asTable(pane->getTable()) : nullptr;
}

void clickRow(Table* table, unsigned int row, unsigned int keys = 0) {
    int y = table->getHeaderHeight() + 1 + table->getRowTop(row) - table->getScrollPosition() +
            table->getRowHeight() / 2;
    Point p(40, y);
    wgui::postMouse(table->getHandle(), WM_LBUTTONDOWN, p, MK_LBUTTON | keys);
    wgui::postMouse(table->getHandle(), WM_LBUTTONUP, p, keys);
    wgui::pumpFor(30);
}

TEST(GridSlotsWin, FormOverTheDeviceStateCommitsAGridCell) {
    std::string setText = fixture("services.jg");
    JSParser setParser;
    setParser.feed(setText.data(), static_cast<unsigned>(setText.size()));
    JSNode* node = findContainer(setParser.result(), "Queues");
    ASSERT_NE(node, nullptr);
    CType* type = ctype();
    gridsType = type;
    type->addSlotsFromNode(node, type->setupFromNode(node));
    ASSERT_TRUE(type->realize());

    std::vector<devsim::StatePath> state;
    std::string error;
    ASSERT_TRUE(devsim::loadDeviceState(std::string(TOLVEX_SOURCE_DIR) +
                                            "/tests/fixtures/descriptors/model/state.jg",
                                        state, error))
        << error;
    Reference<linktest::DeviceLink> link(newAdminLink());
    devsim::StateService* queues = nullptr;
    for (devsim::StatePath const& path : state) {
        if (path.path == std::vector<unsigned int>{0x40, 1})
            link->device.addService(queues = new devsim::StateService(path));
        else if (path.path == std::vector<unsigned int>{0x40, 2})
            link->device.addService(new devsim::StateService(path));
    }
    ASSERT_NE(queues, nullptr);
    logInAdmin(link);
    auto pump = [&] { pumpLink(link); };
    ASSERT_TRUE(getLogin()->isLoggedIn());
    Reference<ObjectMap> map(createObjectMap(makeGridsRow, type->path(), true, 0));
    map->open(true);
    pump();
    IObject* object = map->find(1);
    ASSERT_NE(object, nullptr);
    {
        Reference<ObjectWindow> window(fieldObjectWindow(object, 0, false, true));
        Views views(type->slotCount());
        type->addViews(window.get(), object, false, views);
        window->reload();
        IWindow* root = static_cast<IWindow*>(window->cast(IWindow::ID));
        Reference<wgui::Host> host(openInHost(root, Rect(Point(40, 40), Point(560, 700))));
        pump();
        pump();

        // The name and the grid's four named cells (its left column holds
        // positions 0 and 2, its right one 1 and 3); the item's two fields
        // are read-only, as nothing stores them.
        EXPECT_EQ(editTexts(root), (std::vector<std::string>{"queue1", "10", "30", "0", "0"}));
        Table* members = tableOf(views.at(type->slot("Members")->index()));
        Table* ranges = tableOf(views.at(type->slot("Ranges")->index()));
        ASSERT_NE(members, nullptr);
        ASSERT_NE(ranges, nullptr);
        EXPECT_EQ(ranges->getRowCount(), 3u);
        ASSERT_TRUE(wgui::pump([&] { return members->getRowCount() == 3; }));

        // A click on the second row fills the item fields.
        clickRow(members, 1);
        vector<unsigned int> keys;
        members->getSelectedKeys(keys);
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(editShowing(root, "beta"), nullptr) << "no edit for the item's field";
        EXPECT_NE(windowShowing(root, "beta"), nullptr);
        EXPECT_NE(windowShowing(root, "7"), nullptr);
        UpdateWindow(host->getHandle());
        EXPECT_TRUE(
            wgui::saveClientPNG(host->getHandle(), wgui::screenshotDir() + "/slots-grids.png"));

        // With alpha selected beside beta, the item fields show the lowest
        // selected row, alpha; once a filter hides alpha, the row shown.
        clickRow(members, 0, MK_CONTROL);
        members->getKeptSelection(keys);
        ASSERT_EQ(keys.size(), 2u);
        EXPECT_NE(windowShowing(root, "alpha"), nullptr);
        static unsigned int hiddenKey;
        hiddenKey = keys[0];
        members->setAcceptFunction(
            [](IObject* row, void*, void*) { return row->getID() != hiddenKey; }, nullptr, nullptr);
        members->reload();
        wgui::pumpFor(30);
        EXPECT_EQ(windowShowing(root, "alpha"), nullptr) << "a hidden row in the item fields";
        EXPECT_NE(windowShowing(root, "beta"), nullptr);
        members->setAcceptFunction(nullptr, nullptr, nullptr);
        members->reload();
        wgui::pumpFor(30);

        // A grid cell typed and committed reaches the device; the cells
        // around it go back as they were.
        IWindow* high = editShowing(root, "30");
        ASSERT_NE(high, nullptr);
        high->requestFocus();
        wgui::pump();
        static_cast<ITextEdit*>(high->cast(ITextEdit::ID))->setSelection(0, 0xFFFFFFFFu);
        // Typed into the edit itself, so that a window of another program
        // on the shared display cannot take the keys.
        for (char c : std::string("35"))
            wgui::postChar(high->getHandle(), c);
        wgui::pumpFor(30);
        EXPECT_TRUE(window->isChanged());
        window->press(BUTTON_OK);
        pump();
        pump();
        kx::message written = queues->objectOf(1);
        ASSERT_TRUE(written.hasArray(kx::u32_array_id(2)));
        vector<unsigned int> cells = written.getU32Array(kx::u32_array_id(2));
        EXPECT_EQ(std::vector<unsigned int>(cells.begin(), cells.end()),
                  (std::vector<unsigned int>{10, 0, 35, 0}));
        vector<unsigned int> rows = written.getU32Array(kx::u32_array_id(3));
        EXPECT_EQ(rows.size(), 6u);
        host->destroy();
        wgui::pumpFor(10);
    }
    map->close();
    map = nullptr;
    releaseLogin();
    releaseLooper();
    releaseConnection();
    link = nullptr;
    type->release();
    delete type;
    gridsType = nullptr;
}

} // namespace
