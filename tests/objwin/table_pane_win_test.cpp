// The table pane under Wine over a live map of the simulated device's table
// (in process, over the secure session): the compact pane's construction
// and casts, and the editable pane's keys turned into device requests:
// Delete over two rows and over two comment lines, Ctrl+D and Ctrl+E (not
// with Shift), F5, Freeze holding the rows while the device changes, and
// the commands leaving selected rows that a filter hides.
#include <windows.h>

#include "widgets/widget_gui.h"

#include "base/keys.h"
#include "data/field_kinds.h"
#include "data/login_info.h"
#include "data/map_registry.h"
#include "data/object_map.h"
#include "devsim/core/table_service.h"
#include "values/text_convertors.h"
#include "link/connection.h"
#include "data/admin_link.h"
#include "link/link_test_util.h"
#include "log_capture.h"
#include "objwin/table_pane.h"
#include "objwin/table_pane_filter.h"
#include "uik/enumeration.h"
#include "uik/settings_message.h"
#include "objwin/table_pane_filter.h"
#include "uik/enumeration.h"
#include "uik/settings_message.h"
#include "objwin/table_pane_rules.h"
#include "uik/settings_manager.h"
#include "uik/toolbar.h"
#include "uik/toolbar_button.h"
#include "widgets/column_kinds.h"
#include "widgets/status_bar.h"
#include "widgets/table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

unsigned int const PATH[] = {24, 1, 0xFFFFFFFFu};

// A row of the simulated device's table: name, enabled flag and comment, with toString giving the
// name.
class Row : public IObject {
public:
    IPacker* getPacker() override;
    string toString() override { return name; }
    string name;
    unsigned char enabled = 1;
    string comment;
};

// Measures the field's offset from the IObject base of a probe Row, as the packer elements are
// handed IObject pointers.
template <class T> member memberOf(T Row::*field, member_type* type) {
    Row probe;
    char* base = reinterpret_cast<char*>(static_cast<IObject*>(&probe));
    member m;
    init(m, (unsigned int)(reinterpret_cast<char*>(&(probe.*field)) - base), type);
    return m;
}

IPacker* Row::getPacker() {
    // Built on the first call and then shared by every Row.
    static Reference<IPacker> packer;
    if (!packer) {
        member name = memberOf(&Row::name, mbr_type_string());
        member enabled = memberOf(&Row::enabled, mbr_type_generic(1));
        member comment = memberOf(&Row::comment, mbr_type_string());
        packer = createPacker();
        packer->add(10, createStringElement(name, devsim::TABLE_NAME_KEY));
        // enabled is bound inverted to the device's disabled key, so a row the device disables
        // reads enabled == 0, which the Ctrl+D test waits for.
        packer->add(TAG_ENABLED, createBoolInvElement(enabled, devsim::TABLE_DISABLED_KEY));
        packer->add(TAG_COMMENT, createStringElement(comment, kx::string_id(kx::STD_DESCR)));
        for (member* m : {&name, &enabled, &comment})
            destroy(*m);
    }
    return packer;
}

void* makeRow(kx::message const&) {
    // Returned as an IObject pointer converted to void*, so the map receives the IObject base that
    // the member offsets were measured from.
    return static_cast<IObject*>(new Row);
}

class TablePaneTest : public ::testing::Test {
protected:
    // The device gets a 30-object table service before login, and the map is opened and pumped
    // before any pane is made, so a pane starts over a loaded map.
    void SetUp() override {
        link = linktest::newAdminLink();
        devsim::TableConfig config;
        config.objects = 30;
        service = new devsim::TableService(config);
        link->device.addService(service);
        linktest::logInAsAdmin(link);
        wgui::pumpFor(20);
        ASSERT_TRUE(getLogin()->isLoggedIn());
        map = createObjectMap(makeRow, PATH, true, 0);
        map->open(true);
        pump();
    }
    void TearDown() override {
        // The host window is destroyed and its messages pumped before the pane and the map it
        // shows are released, and the map is closed before the link ends.
        if (host)
            host->destroy();
        wgui::pumpFor(10);
        host = nullptr;
        pane = nullptr;
        if (map)
            map->close();
        map = nullptr;
        linktest::endAdminLink();
        link = nullptr;
    }
    void pump() {
        // The device queue first, then window messages, so requests are answered and their notices
        // reach the table in one call.
        linktest::pumpDevice(link);
        wgui::pumpFor(20);
    }
    // The pane with a name column over the map, in a shown window.
    void openPane(bool editable, bool compact, bool freeze = false) {
        // A freeze button has to be added here, before the columns and the container.
        pane = createTablePane(editable, compact);
        if (freeze)
            pane->addFreezeButton();
        member name = memberOf(&Row::name, mbr_type_string());
        pane->addColumn(createTextColumn(name, textConvertor(0, 0xFFFFFFFFu, false), true), "Name",
                        140, string(), true, nullptr);
        destroy(name);
        pane->setContainer(map);
        // The host hook runs after the container is set and before the window exists, like a host
        // that adds to the pane before showing it.
        if (beforeShown)
            beforeShown(pane);
        host = new wgui::Host(Rect(Point(40, 40), Point(560, 420)));
        host->fillWithChild = true;
        host->add(static_cast<IWindow*>(pane->cast(IWindow::ID)));
        wgui::open(host);
        pump();
        // Re-fetched on each openPane, since a test may reopen the pane with a new host.
        table = asTable(pane->getTable());
    }
    HWND hwnd() { return table->getHandle(); }
    Point rowPoint(unsigned int row) {
        // The middle of the row's last line, which is the object line when the row has a comment
        // line above it: with header 20, row top 0, no scroll, row height 32 and line height 16, y
        // = 20 + 1 + 0 + 32 - 8 = 45.
        int y = table->getHeaderHeight() + 1 + table->getRowTop(row) - table->getScrollPosition() +
                (int)table->getRowHeightAt(row) - table->getRowHeight() / 2;
        return Point(80, y);
    }
    // The middle of the row's first line (its own comment line, when it has one).
    Point firstLinePoint(unsigned int row) {
        // The same sum with half a line height instead, so with the numbers above y = 29, inside
        // the first line.
        int y = table->getHeaderHeight() + 1 + table->getRowTop(row) - table->getScrollPosition() +
                table->getRowHeight() / 2;
        return Point(80, y);
    }
    void click(Point const& p, unsigned int keys = 0) {
        // Both button messages go to the same point; keys adds modifiers such as MK_CONTROL or
        // MK_SHIFT to each.
        wgui::postMouse(hwnd(), WM_LBUTTONDOWN, p, MK_LBUTTON | keys);
        wgui::postMouse(hwnd(), WM_LBUTTONUP, p, keys);
        wgui::pumpFor(20);
    }
    void key(int vk, bool ctrl = false, bool shift = false) {
        // Bindings act only with the focus, which another program's new
        // window on the shared display may have taken meanwhile.
        table->requestFocus();
        // Modifiers are set only around the posted key and cleared afterwards, so later keys and
        // clicks see none; the final device pump lets requests the key made reach the service.
        wgui::setModifiers(ctrl, shift);
        wgui::postKey(hwnd(), vk);
        wgui::pumpFor(20);
        wgui::setModifiers(false, false);
        pump();
    }

    Reference<linktest::DeviceLink> link;
    devsim::TableService* service = nullptr; // owned by the device session
    Reference<ObjectMap> map;
    Reference<ITablePane> pane;
    Reference<wgui::Host> host;
    Table* table = nullptr;
    // What a host adds to the pane before it is shown.
    std::function<void(ITablePane*)> beforeShown;
};

TEST_F(TablePaneTest, CompactReadOnlyPaneHasOnlyTheTableAndShowsTheMap) {
    openPane(false, true);
    EXPECT_EQ(pane.get(), asTablePane(pane));
    EXPECT_EQ(nullptr, pane->cast(IToolbar::ID));
    EXPECT_EQ(nullptr, pane->cast(IStatusBar::ID));
    EXPECT_EQ(table, pane->cast(Table::ID));
    // Cast to ID 108 must also give an object on a compact read-only pane.
    EXPECT_NE(nullptr, pane->cast(108));
    EXPECT_EQ(map.get(), pane->getContainer());
    EXPECT_EQ(30u, table->getRowCount());

    // Editable keys are not bound on a read-only pane.
    click(rowPoint(0));
    // Read-only pane: no request, so the device keeps all 30 objects.
    key(VK_DELETE);
    EXPECT_EQ(30u, service->size());
}

TEST_F(TablePaneTest, EditablePaneHasToolbarAndStatusBar) {
    openPane(true, false, true);
    EXPECT_NE(nullptr, pane->cast(IToolbar::ID));
    EXPECT_NE(nullptr, pane->cast(IStatusBar::ID));
    EXPECT_EQ(30u, table->getRowCount());
    table->requestFocus();
    click(rowPoint(1));
    // Shift-click extends the selection from row 1 to row 2 before the screenshot.
    click(rowPoint(2), MK_SHIFT);
    HWND top = host->getHandle();
    UpdateWindow(top);
    EXPECT_TRUE(wgui::saveClientPNG(top, wgui::screenshotDir() + "/table-pane.png"));
}

TEST_F(TablePaneTest, DeleteRemovesTheSelectedRowsOnTheDevice) {
    openPane(true, false);
    table->requestFocus();
    click(rowPoint(0));
    click(rowPoint(1), MK_CONTROL);
    // The keys are read before Delete, since the rows and their keys go once the device removes
    // them.
    vector<unsigned int> keys;
    table->getSelectedKeys(keys);
    ASSERT_EQ(2u, keys.size());
    key(VK_DELETE);
    wgui::pump([&] {
        pump();
        return service->size() == 28;
    });
    EXPECT_EQ(28u, service->size());
    EXPECT_FALSE(service->has(keys[0]));
    EXPECT_FALSE(service->has(keys[1]));
    wgui::pump([&] {
        pump();
        return table->getRowCount() == 28;
    });
    EXPECT_EQ(28u, table->getRowCount());
}

// A click on a row's own comment line marks the comment, not the row; Delete
// over marked comment lines deletes those comments with set requests and
// keeps their objects.
TEST_F(TablePaneTest, DeleteOverCommentLinesClearsOnlyTheComments) {
    // Every object gets a comment, and the map is reloaded so its rows hold them before the pane
    // opens.
    service->config().remarkedPercent = 100;
    map->reload();
    pump();
    openPane(true, false);
    table->requestFocus();
    unsigned int first = table->getRowKey(0), second = table->getRowKey(1);
    ASSERT_FALSE(service->commentOf(first).empty());
    ASSERT_FALSE(service->commentOf(second).empty());
    click(firstLinePoint(0));
    click(firstLinePoint(1), MK_CONTROL);
    vector<unsigned int> rows, marked;
    table->getSelectedKeys(rows);
    table->getMarkedKeys(marked);
    EXPECT_EQ(0u, rows.size()) << "the rows themselves are not chosen";
    ASSERT_EQ(2u, marked.size());
    // Marked keys come back in ascending order whatever the row order, hence the min and max.
    EXPECT_EQ(std::min(first, second), marked[0]);
    EXPECT_EQ(std::max(first, second), marked[1]);
    HWND top = host->getHandle();
    UpdateWindow(top);
    EXPECT_TRUE(wgui::saveClientPNG(top, wgui::screenshotDir() + "/table-comment-lines.png"));
    key(VK_DELETE);
    wgui::pump([&] {
        pump();
        return service->commentOf(first).empty() && service->commentOf(second).empty();
    });
    EXPECT_TRUE(service->commentOf(first).empty());
    EXPECT_TRUE(service->commentOf(second).empty());
    EXPECT_EQ(30u, service->size()) << "no object removed";
    // Row 2 was not marked, so its comment must survive the Delete.
    EXPECT_FALSE(service->commentOf(table->getRowKey(2)).empty()) << "an unmarked comment stays";
}

TEST_F(TablePaneTest, CtrlDAndCtrlEDisableAndEnableButNotWithShift) {
    openPane(true, false);
    table->requestFocus();
    click(rowPoint(2));
    unsigned int id = table->getRowKey(2);
    key('D', true);
    wgui::pump([&] {
        pump();
        return service->isDisabled(id);
    });
    EXPECT_TRUE(service->isDisabled(id));
    // Once the device's notice has updated the row, select it afresh.
    wgui::pump([&] {
        pump();
        return static_cast<Row*>(map->find(id))->enabled == 0;
    });
    click(rowPoint(2));
    // With Shift held, Ctrl+E must leave the row disabled; key() has already pumped the device, so
    // a request would have arrived.
    key('E', true, true);
    EXPECT_TRUE(service->isDisabled(id));
    key('E', true);
    wgui::pump([&] {
        pump();
        return !service->isDisabled(id);
    });
    EXPECT_FALSE(service->isDisabled(id));
}

TEST_F(TablePaneTest, F5ReloadsAndFreezeHoldsTheRows) {
    openPane(true, false, true);
    table->requestFocus();
    // Counts the load requests so far, so F5 is proved by a count that grows.
    unsigned int loads = service->requestsOf(kx::CMD_GETALL);
    key(VK_F5);
    wgui::pump([&] {
        pump();
        return service->requestsOf(kx::CMD_GETALL) > loads;
    });
    EXPECT_GT(service->requestsOf(kx::CMD_GETALL), loads);

    IToolbar* toolbar = static_cast<IToolbar*>(pane->cast(IToolbar::ID));
    auto press = [&] {
        // Sets the checked state before the click, so the pane reads the toggled state as after a
        // user's press.
        toolbar->setChecked(PANE_FREEZE, !toolbar->isChecked(PANE_FREEZE));
        toolbar->click(PANE_FREEZE);
    };
    press();
    // While frozen, the device loses a row but the table must keep all 30.
    service->removeObject(table->getRowKey(0));
    pump();
    EXPECT_EQ(30u, table->getRowCount());
    press();
    wgui::pump([&] {
        pump();
        return table->getRowCount() == 29;
    });
    EXPECT_EQ(29u, table->getRowCount());
}

} // namespace

namespace {

TEST_F(TablePaneTest, FilterKeyAndARefusedLoadShowTheFilterBar) {
    openPane(true, false);
    IToolbar* toolbar = static_cast<IToolbar*>(pane->cast(IToolbar::ID));
    table->requestFocus();
    click(rowPoint(0));
    // Ctrl with this key toggles the filter bar, checking the toolbar toggle with it.
    key(0x2F, true);
    EXPECT_TRUE(toolbar->isChecked(PANE_FILTER));
    EXPECT_TRUE(table->isFilterBarVisible());
    // Showing the bar moves the focus into it.
    table->requestFocus();
    wgui::pumpFor(20);
    key(0x2F, true);
    EXPECT_FALSE(toolbar->isChecked(PANE_FILTER));
    EXPECT_FALSE(table->isFilterBarVisible());

    // With loads refused, F5 must bring the bar up; LogCapture keeps the refusal's error log out
    // of the output.
    service->config().refuseLoad = true;
    {
        linktest::LogCapture quiet;
        key(VK_F5);
        wgui::pump([&] {
            pump();
            return table->isFilterBarVisible();
        });
    }
    EXPECT_TRUE(toolbar->isChecked(PANE_FILTER));
    EXPECT_TRUE(table->isFilterBarVisible());

    // The saved settings bring the bar back with the toggle checked.
    Reference<IMessage> saved(createMessage());
    pane->save(saved, 0);
    // openPane replaces pane and host, so the settings saved from the old pane are loaded into a
    // new one.
    host->destroy();
    host = nullptr;
    openPane(true, false);
    pane->load(saved);
    toolbar = static_cast<IToolbar*>(pane->cast(IToolbar::ID));
    EXPECT_TRUE(table->isFilterBarVisible());
    EXPECT_TRUE(toolbar->isChecked(PANE_FILTER));
}

// Values 0 "even" and 1 "odd".
struct Parity : IEnum {
    void getValues(vector<unsigned int>& values) override {
        values.push_back(0);
        values.push_back(1);
    }
    bool getName(unsigned int value, string* name) override {
        if (value > 1)
            return false;
        *name = value ? "odd" : "even";
        return true;
    }
};

// Keeps a row when the parity of its id equals the filter value: 0 keeps even ids, 1 odd ones.
bool acceptParity(IObject* object, IEnum*, unsigned int const* value) {
    return object->getID() % 2 == *value;
}

TEST_F(TablePaneTest, ValueFilterShowsTheChosenValuesRowsAndKeepsItInSel) {
    openPane(true, false);
    Reference<IEnum> parity(new Parity);
    // No prepare hook; with no saved value the rows shown all have even keys.
    pane->setFilter(acceptParity, nullptr, parity);
    wgui::pumpFor(20);
    unsigned int even = table->getRowCount();
    EXPECT_GT(even, 0u);
    EXPECT_LT(even, 30u);
    for (unsigned int row = 0; row < even; ++row)
        EXPECT_EQ(0u, table->getRowKey(row) % 2);

    Reference<IMessage> settings(createMessage());
    // Saved value 1 selects "odd", so the shown rows become the other 30 - even.
    settings->set("sel", packData(1u));
    pane->load(settings);
    wgui::pumpFor(20);
    EXPECT_EQ(30u - even, table->getRowCount());
    EXPECT_EQ(1u, table->getRowKey(0) % 2);
    Reference<IMessage> saved(createMessage());
    pane->save(saved, 0);
    unsigned int value = 9;
    EXPECT_TRUE(readSavedSelection(saved, &value));
    EXPECT_EQ(1u, value);

    // A "sel" of another length is ignored.
    settings->set("sel", "abc");
    pane->load(settings);
    wgui::pumpFor(20);
    EXPECT_EQ(30u - even, table->getRowCount());
}

// Copy hooks that count what they were asked to copy.
struct CountingCopy : ICopyHooks {
    // Counts each copy and returns false; the test compares copies to see whether a command
    // reached the hooks.
    bool copy(IBase*, IDataObject*) override {
        ++copies;
        return false;
    }
    bool render(IDataObject*) override { return true; }
    void dataReleased() override {}
    int copies = 0;
};

// Finds the toolbar button with the id among the toolbar window's children; an id with no button
// reports false, as a disabled one does.
bool itemEnabled(ITablePane* pane, int id) {
    IWindow* toolbar =
        static_cast<IWindow*>(static_cast<IToolbar*>(pane->cast(IToolbar::ID))->cast(IWindow::ID));
    for (IWindow* child = toolbar->getChild(nullptr); child; child = toolbar->getChild(child))
        if (child->cast(IDefaultButton::ID) && static_cast<ToolbarButton*>(child)->getId() == id)
            return child->isEnabled();
    return false;
}

// Selected rows that the value filter then hides stay selected (the status
// counts them) but the commands leave them alone: each is disabled and its
// key sends nothing. With a shown row selected beside them, the commands
// act on that row only.
TEST_F(TablePaneTest, CommandsLeaveSelectedRowsThatAFilterHides) {
    Reference<CountingCopy> copyHooks(new CountingCopy);
    // Copy hooks and the parity filter are set before the window is shown.
    beforeShown = [&](ITablePane* shown) {
        shown->setCopyHooks(copyHooks);
        shown->setFilter(acceptParity, nullptr, Reference<IEnum>(new Parity));
    };
    openPane(true, false);
    table->requestFocus();
    // Rows 0 and 1 are taken while the even filter shows them; the odd filter loaded below hides
    // both.
    click(rowPoint(0));
    click(rowPoint(1), MK_CONTROL);
    vector<unsigned int> hidden;
    table->getKeptSelection(hidden);
    ASSERT_EQ(2u, hidden.size());
    for (int id : {PANE_REMOVE, PANE_ENABLE, PANE_DISABLE, PANE_COPY})
        EXPECT_TRUE(itemEnabled(pane, id)) << id;

    Reference<IMessage> odd(createMessage());
    odd->set("sel", packData(1u));
    pane->load(odd);
    wgui::pumpFor(20);
    ASSERT_EQ(1u, table->getRowKey(0) % 2) << "the odd rows are shown";
    vector<unsigned int> kept;
    EXPECT_EQ(2u, table->getKeptSelection(kept)) << "the selection keeps the hidden rows";
    // Baseline of set requests, so any write to a hidden row raises the count.
    unsigned int sets = service->requestsOf(kx::CMD_SETOBJ);
    struct Command {
        int item;
        int key; // 0: the toolbar button alone
        bool ctrl;
        char const* menuEntry; // of the menu over a row shown; null: none
    } const commands[] = {
        {PANE_REMOVE, VK_DELETE, false, "Remove"},
        {PANE_ENABLE, 'E', true, "Enable"},
        {PANE_DISABLE, 'D', true, "Disable"},
        {PANE_COMMENT, 'M', true, nullptr},
        {PANE_COPY, 0, false, nullptr},
    };
    for (Command const& command : commands) {
        SCOPED_TRACE(command.item);
        // Each command is tried by its key, by the toolbar button and, where listed, by its entry
        // in the menu over a shown row; all must leave the hidden rows untouched.
        EXPECT_FALSE(itemEnabled(pane, command.item));
        if (command.key)
            key(command.key, command.ctrl);
        static_cast<IToolbar*>(pane->cast(IToolbar::ID))->click(command.item);
        pump();
        if (command.menuEntry) {
            // The entry to pick is named before the menu is shown, and menuEntryChosen confirms
            // that it was picked.
            wgui::chooseMenuEntry(command.menuEntry);
            table->showContextMenu(0, rowPoint(0));
            EXPECT_TRUE(wgui::menuEntryChosen());
            pump();
        }
    }
    EXPECT_EQ(30u, service->size()) << "a hidden row was removed";
    EXPECT_EQ(sets, service->requestsOf(kx::CMD_SETOBJ)) << "a hidden row was written";
    EXPECT_EQ(0, copyHooks->copies);

    // A shown row beside the hidden ones: the commands take it alone.
    unsigned int shown = table->getRowKey(0);
    // Ctrl-click adds the shown row, so the selection keeps three rows, only one of them visible.
    click(rowPoint(0), MK_CONTROL);
    EXPECT_EQ(3u, table->getKeptSelection(kept));
    for (int id : {PANE_REMOVE, PANE_DISABLE, PANE_COMMENT, PANE_COPY})
        EXPECT_TRUE(itemEnabled(pane, id)) << id;
    static_cast<IToolbar*>(pane->cast(IToolbar::ID))->click(PANE_COPY);
    // A single copy, of the shown row only.
    EXPECT_EQ(1, copyHooks->copies);
    key('D', true);
    wgui::pump([&] {
        pump();
        return service->isDisabled(shown);
    });
    EXPECT_TRUE(service->isDisabled(shown));
    key(VK_DELETE);
    wgui::pump([&] {
        pump();
        return !service->has(shown);
    });
    EXPECT_FALSE(service->has(shown));
    // Disable and Delete went to the shown row alone; each hidden row still exists and is still
    // enabled.
    for (unsigned int id : hidden) {
        EXPECT_TRUE(service->has(id));
        EXPECT_FALSE(service->isDisabled(id));
    }
}

TEST_F(TablePaneTest, CompactPaneMakesItsStatusBarForTheFirstStatusField) {
    openPane(false, true);
    // A compact pane starts without a status bar; the first addStatusField must create one.
    EXPECT_EQ(nullptr, pane->cast(IStatusBar::ID));
    IObject* first = map->find(table->getRowKey(0));
    ASSERT_NE(nullptr, first);
    member name = memberOf(&Row::name, mbr_type_string());
    pane->addStatusField(first, name, textConvertor(0, 0xFFFFFFFFu, false), false, 8);
    destroy(name);
    EXPECT_NE(nullptr, pane->cast(IStatusBar::ID));
}

} // namespace
