// The table under Wine over an object map loaded from the simulated device's
// table service (in process, over the secure session): rows with comment and
// error lines, posted clicks and keys with their selection rules, the
// selection's readers taking the rows a filter leaves shown, key bindings, the Find history, column
// resizing, inline comments switched keeping the top row, device changes and vanished objects,
// detail mode, the empty-table hint and the row-number column widening with the row count; with the
// screenshots table-columns.png, table-detail.png, table-hint.png and table-row-numbers.png.
#include <windows.h>

#include "widget_gui.h"

#include "base/keys.h"
#include "data/change_events.h"
#include "data/field_kinds.h"
#include "data/login_info.h"
#include "data/map_registry.h"
#include "data/object_map.h"
#include "devsim/core/table_service.h"
#include "values/number_convertors.h"
#include "values/text_convertors.h"
#include "link/connection.h"
#include "data/admin_link.h"
#include "link/link_test_util.h"
#include "log_capture.h"
#include "uik/dc.h"
#include "uik/flag.h"
#include "uik/gdi.h"
#include "uik/menu.h"
#include "uik/tooltip.h"
#include "widgets/column_kinds.h"
#include "widgets/inline_comments.h"
#include "widgets/status_bar.h"
#include "widgets/table.h"

#include "table_order_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

unsigned int const PATH[] = {24, 1, 0xFFFFFFFFu};
kx::string_id const NAME_KEY(0x10);
kx::u32_id const VALUE_KEY(0x11);
kx::string_id const COMMENT_KEY(kx::STD_DESCR);
kx::string_array_id const ERRORS_KEY(devsim::TABLE_ERROR_LINES_KEY);
kx::bool_id const DISABLED_KEY(devsim::TABLE_DISABLED_KEY);

// The names of the rows freed while set.
std::vector<std::string>* g_freedRows = nullptr;

// A row of the device's table.
class Row : public IObject {
public:
    ~Row() override {
        if (g_freedRows)
            g_freedRows->push_back(name.c_str());
    }
    IPacker* getPacker() override;
    string toString() override { return name; }
    unsigned int getParentID() override { return parent; }
    void getFlags(vector<IFlag*>& flags) override {
        static Reference<IFlag> flag(createFlag('!', "flagged", Color(200, 0, 0), 1));
        if (flagged)
            flags.push_back(flag);
    }
    string name;
    unsigned int value = 0;
    string comment;
    vector<string> errors;
    bool flagged = false;
    unsigned int parent = 0;
};

template <class T> member memberOf(T Row::*field, member_type* type) {
    Row probe;
    char* base = reinterpret_cast<char*>(static_cast<IObject*>(&probe));
    member m;
    init(m, (unsigned int)(reinterpret_cast<char*>(&(probe.*field)) - base), type);
    return m;
}

IPacker* Row::getPacker() {
    static Reference<IPacker> packer;
    if (!packer) {
        member name = memberOf(&Row::name, mbr_type_string());
        member value = memberOf(&Row::value, mbr_type_generic(4));
        member comment = memberOf(&Row::comment, mbr_type_string());
        member errors = memberOf(&Row::errors, mbr_type_generic(sizeof(vector<string>)));
        member flagged = memberOf(&Row::flagged, mbr_type_generic(1));
        member parent = memberOf(&Row::parent, mbr_type_generic(4));
        packer = createPacker();
        packer->add(10, createStringElement(name, NAME_KEY));
        packer->add(11, createU32Element(value, VALUE_KEY));
        packer->add(4, createStringElement(comment, COMMENT_KEY));
        packer->add(6,
                    createStringArrayElement(errors, ERRORS_KEY, kx::bool_id(0xFFFFFFFFu), false));
        packer->add(12, createBoolElement(flagged, DISABLED_KEY));
        packer->add(13, createU32Element(parent, devsim::TABLE_PARENT_KEY));
        for (member* m : {&name, &value, &comment, &errors, &flagged, &parent})
            destroy(*m);
    }
    return packer;
}

void* makeRow(kx::message const&) {
    return static_cast<IObject*>(new Row);
}

// Counts the events it hears and keeps the last one.
class Recorder : public EventListener {
public:
    void onEvent(IBase* event) override {
        ++count;
        last = event;
    }
    int count = 0;
    Reference<IBase> last;
};

std::vector<int> g_menuKeys;
HWND g_menuOwner = nullptr;
void CALLBACK pressMenuKeys(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    for (int vk : g_menuKeys)
        wgui::postKey(g_menuOwner, vk);
}

// Adds one entry of its own and records the command it gets.
class MenuHooks : public ITableMenuHooks {
public:
    void addItems(TableEvent* event, IMenu* menu) override {
        object = event->getObject();
        menu->addItem(4096, "Own Entry", false);
    }
    void command(TableEvent*, unsigned int id) override { commands.push_back(id); }
    IObject* object = nullptr;
    std::vector<unsigned int> commands;
};

// Keeps the last status line.
class StatusRecorder : public IStatusText {
public:
    void setText(string const& text) override {
        changes += last != text.c_str();
        last = text.c_str();
    }
    std::string last;
    unsigned int changes = 0;
};

// A source whose load batches the test tells by hand, as a map tells the
// batches of a large load: one flagged all-changed event each while more
// follow, with the first id the batch appended.
class BatchRows : public ordertest::Rows {
public:
    void* cast(unsigned int id) override {
        return id == MAP_MODEL_ID ? static_cast<IMapModel*>(this) : nullptr;
    }
    void addListener(EventListener* l) override { listener = l; }
    void removeListener(EventListener* l) override {
        if (listener.get() == l)
            listener = nullptr;
    }
    unsigned int appendedFrom() override { return m_from; }
    void tellBatch(unsigned int first, unsigned int last, bool moreFollow) {
        for (unsigned int key = first; key <= last; ++key)
            add(key, (int)key);
        m_from = first;
        Reference<IBase> event(
            createContainerEvent(this, CONTAINER_ALL_CHANGED, NO_EVENT_ARG, moreFollow));
        if (listener)
            listener->onEvent(event);
        m_from = NO_OBJECT_ID;
    }
    Reference<EventListener> listener;

private:
    unsigned int m_from = NO_OBJECT_ID;
};

class TableWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        link = linktest::newAdminLink();
        devsim::TableConfig config;
        config.objects = 1000;
        config.remarkedPercent = 20;
        service = new devsim::TableService(config);
        link->device.addService(service);
        linktest::logInAsAdmin(link);
        ASSERT_TRUE(getLogin()->isLoggedIn());
    }
    void TearDown() override {
        if (host)
            host->destroy();
        wgui::pump();
        host = nullptr;
        table = nullptr;
        if (map)
            map->close();
        map = nullptr;
        setGlobalInlineComments(false);
        linktest::endAdminLink();
        link = nullptr;
    }
    void pump() { linktest::pumpDevice(link); }
    // A map of the device's table, opened and loaded.
    void loadMap(unsigned int maxObjects = 0) {
        map = createObjectMap(makeRow, PATH, true, 0);
        if (maxObjects)
            map->setMaxObjects(maxObjects, "The table has too many objects to show.");
        map->open(true);
        pump();
    }
    // A table of name and value over the map, in a shown window.
    void openTable(int width = 520, int height = 420) {
        Row probe;
        member name = memberOf(&Row::name, mbr_type_string());
        member value = memberOf(&Row::value, mbr_type_generic(4));
        IWindow* window = createTable(false);
        table = asTable(window);
        table->addColumn(createTextColumn(name, textConvertor(0, 0xFFFFFFFFu, false), true), "Name",
                         140, string(), true, nullptr);
        table->addColumn(createTextColumn(value, numberConvertor(0, 0xFFFFFFFFu), false), "Value",
                         90, "pps", true, nullptr);
        destroy(name);
        destroy(value);
        table->setCommentsAvailable(true);
        table->setSource(map ? static_cast<IBase*>(static_cast<IMapModel*>(map.get())) : nullptr);
        host = new wgui::Host(Rect(Point(40, 40), Point(width, height)));
        host->fillWithChild = true;
        host->add(window);
        wgui::open(host);
        wgui::pumpFor(30);
    }
    HWND hwnd() { return table->getHandle(); }
    // The client point in the middle of the row's text part.
    Point rowPoint(unsigned int row) {
        int y = table->getHeaderHeight() + 1 + table->getRowTop(row) - table->getScrollPosition() +
                (int)table->getRowHeightAt(row) - table->getRowHeight() / 2;
        return Point(80, y);
    }
    std::vector<unsigned int> selectedKeys() {
        vector<unsigned int> keys;
        table->getSelectedKeys(keys);
        return std::vector<unsigned int>(keys.begin(), keys.end());
    }
    void click(Point const& p, unsigned int keys = 0) {
        wgui::postMouse(hwnd(), WM_LBUTTONDOWN, p, MK_LBUTTON | keys);
        wgui::postMouse(hwnd(), WM_LBUTTONUP, p, keys);
        wgui::pumpFor(20);
    }
    void key(int vk) {
        wgui::postKey(hwnd(), vk);
        wgui::pumpFor(20);
    }
    void shot(char const* name) {
        UpdateWindow(hwnd());
        EXPECT_TRUE(wgui::saveClientPNG(hwnd(), wgui::screenshotDir() + "/" + name));
    }

    Reference<linktest::DeviceLink> link;
    devsim::TableService* service = nullptr; // owned by the device session
    devsim::TableConfig config() { return service->config(); }
    // Rows a comment line and the error lines tall when comments are not inline.
    unsigned int linesOf(unsigned int key, bool inlineComments) {
        devsim::ObjectRemarks r = devsim::remarksOf(config(), key, service->nameOf(key));
        return 1 + (!inlineComments && !r.comment.empty() ? 1 : 0) + r.errorLines.size();
    }
    Reference<ObjectMap> map;
    Reference<wgui::Host> host;
    Table* table = nullptr;
};

TEST_F(TableWindowTest, StartsWithTheIconColumnAndTheFirstSortKey) {
    Reference<IWindow> window(createTable(false));
    Table* t = asTable(window);
    ColumnEntries const& columns = t->getColumns();
    ASSERT_EQ(5u, columns.size());
    EXPECT_STREQ("#", columns[0]->title.c_str());
    EXPECT_STREQ("Comment", columns[4]->title.c_str());
    for (unsigned int i = 0; i < columns.size(); ++i)
        EXPECT_EQ(i == 1, columns[i]->visible) << i;
    member name = memberOf(&Row::name, mbr_type_string());
    // A column without a column object makes no sort key; the first with one does.
    t->addColumn(nullptr, "Plain", 30, string(), true, nullptr);
    t->addColumn(createTextColumn(name, textConvertor(0, 0xFFFFFFFFu, false), true), "Name", 140,
                 string(), true, nullptr);
    t->addColumn(createTextColumn(name, textConvertor(0, 0xFFFFFFFFu, false), true), "Again", 60,
                 string(), false, nullptr);
    destroy(name);
    vector<unsigned int> sort;
    t->getSortColumns(sort);
    ASSERT_EQ(1u, sort.size());
    EXPECT_EQ(1u, sort[0]);
    int rh = t->getRowHeight();
    EXPECT_EQ(Point(20 + 24 + 30 + 140, t->getHeaderHeight() + 17 * rh + 2),
              t->computeSize(-1, -1));
    // Without a source: no rows, and a status of "0 items".
    Reference<StatusRecorder> status(new StatusRecorder);
    t->setStatusText(status);
    t->setSource(nullptr);
    EXPECT_EQ(0u, t->getRowCount());
    EXPECT_EQ("0 items", status->last);
}

TEST_F(TableWindowTest, ShowsRowsWithCommentAndErrorLines) {
    // Two names of another initial: a second category at the end.
    service->addObject("apple", 1);
    service->addObject("avocado", 2);
    loadMap();
    openTable();
    ASSERT_EQ(1002u, table->getRowCount());
    int rh = table->getRowHeight();
    // Remarked objects get a comment line and their error lines while
    // comments are not inline.
    unsigned int taller = 0;
    for (unsigned int row = 0; row < table->getRowCount(); ++row) {
        unsigned int lines = linesOf(table->getRowKey(row), false);
        EXPECT_EQ(lines * (unsigned int)rh, table->getRowHeightAt(row)) << "row " << row;
        taller += lines > 1;
    }
    EXPECT_GT(taller, 100u);
    table->setShowCategories(true);
    // Sorted by name: "apple" and "avocado" first. Headings where the first
    // letter changes, the first row compared with the last: above "apple"
    // and above the first "obj"; "avocado" shares the first group.
    EXPECT_EQ(table->getRowTop(0) + rh + 2 + (int)table->getRowHeightAt(0), table->getRowTop(1));
    EXPECT_EQ(table->getRowTop(1) + (int)table->getRowHeightAt(1), table->getRowTop(2));
    EXPECT_EQ(table->getRowTop(2) + rh + 5 + (int)table->getRowHeightAt(2), table->getRowTop(3));
    // A point on the first heading finds no row.
    EXPECT_EQ(0xFFFFFFFFu, table->keyAt(Point(80, table->getHeaderHeight() + 3), false));
    table->setColumnVisible(string("Value"), true);
    // A selected row, and the Find text marked in cells and comment lines.
    click(rowPoint(1));
    table->find("obj2", false);
    wgui::pumpFor(30);
    shot("table-columns.png");
}

TEST_F(TableWindowTest, ClicksSelectByTheRules) {
    service->addObject("apple", 1); // a second category
    loadMap();
    openTable();
    Reference<Recorder> selections(new Recorder);
    table->addSelectionListener(selections);
    unsigned int k1 = table->getRowKey(1), k2 = table->getRowKey(2), k3 = table->getRowKey(3);
    click(rowPoint(1));
    EXPECT_EQ(std::vector<unsigned int>({k1}), selectedKeys());
    click(rowPoint(3), MK_CONTROL);
    EXPECT_EQ(2u, selectedKeys().size());
    click(rowPoint(1), MK_CONTROL);
    EXPECT_EQ(std::vector<unsigned int>({k3}), selectedKeys());
    // Shift from the anchor (row 1, the last press) down to row 3.
    click(rowPoint(1));
    click(rowPoint(3), MK_SHIFT);
    EXPECT_EQ(3u, selectedKeys().size());
    std::vector<unsigned int> range({k1, k2, k3});
    std::sort(range.begin(), range.end());
    EXPECT_EQ(range, selectedKeys());
    // A plain click inside the selection leaves that row alone at release.
    click(rowPoint(2));
    EXPECT_EQ(std::vector<unsigned int>({k2}), selectedKeys());
    EXPECT_GE(selections->count, 5);
    // Ctrl+Shift+click writes each column's title and 96-DPI width.
    {
        LogCapture log;
        click(rowPoint(2), MK_CONTROL | MK_SHIFT);
        std::vector<std::string> lines = log.lines();
        ASSERT_EQ(table->getColumns().size(), lines.size());
        EXPECT_EQ("Name=140", lines[4]);
        EXPECT_EQ("Comment=100", lines.back());
    }
    // A press in a category heading clears the selection, not the cursor.
    table->setShowCategories(true);
    wgui::pumpFor(20);
    int before = table->getCursorRow();
    click(Point(80, table->getHeaderHeight() + 4));
    EXPECT_TRUE(selectedKeys().empty());
    EXPECT_EQ(before, table->getCursorRow());
    table->setShowCategories(false);
    // Below the rows: a table of a few rows, clicked under the last one.
    table->setAcceptFunction(
        [](IObject* o, void*, void*) { return static_cast<Row*>(o)->value < 3; }, nullptr, nullptr);
    Reference<StatusRecorder> status(new StatusRecorder);
    table->setStatusText(status);
    table->reload();
    wgui::pumpFor(20);
    ASSERT_LT(table->getRowCount(), 10u);
    // The rejected objects still count in the total.
    EXPECT_EQ(std::to_string(table->getRowCount()) + " items out of 1001", status->last);
    click(rowPoint(0));
    int cursor = table->getCursorRow();
    click(Point(80, 380));
    EXPECT_TRUE(selectedKeys().empty());
    EXPECT_EQ(cursor, table->getCursorRow());
}

unsigned int g_hiddenKeys[2];

bool hidesTwoKeys(IObject* o, void*, void*) {
    return o->getID() != g_hiddenKeys[0] && o->getID() != g_hiddenKeys[1];
}

// Selected rows a filter hides stay selected (the status counts them), but
// every reader of the selection takes only the rows shown; the listeners
// hear when that changes.
TEST_F(TableWindowTest, ReadersOfTheSelectionTakeTheRowsShown) {
    loadMap();
    openTable();
    Reference<StatusRecorder> status(new StatusRecorder);
    table->setStatusText(status);
    unsigned int k0 = table->getRowKey(0), k1 = table->getRowKey(1), k2 = table->getRowKey(2);
    click(rowPoint(0));
    click(rowPoint(1), MK_CONTROL);
    click(rowPoint(2), MK_CONTROL);
    Reference<Recorder> selections(new Recorder);
    table->addSelectionListener(selections);
    struct Case {
        unsigned int hidden[2];
        std::vector<unsigned int> shown; // in display order
        int told;                        // selection events the filter caused
    } const cases[] = {
        {{k1, k1}, {k0, k2}, 1},
        {{0, 0}, {k0, k1, k2}, 1},
        {{k0, k2}, {k1}, 1},
        {{k0, k2}, {k1}, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.shown.size());
        g_hiddenKeys[0] = c.hidden[0];
        g_hiddenKeys[1] = c.hidden[1];
        int before = selections->count;
        table->setAcceptFunction(hidesTwoKeys, nullptr, nullptr);
        table->reload();
        wgui::pumpFor(20);
        EXPECT_EQ(c.told, selections->count - before);
        std::vector<unsigned int> sorted(c.shown);
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, selectedKeys());
        vector<unsigned int> keys, comments;
        table->getSelectionInOrder(keys);
        EXPECT_EQ(c.shown, std::vector<unsigned int>(keys.begin(), keys.end()));
        table->getShownSelection(keys, comments);
        EXPECT_EQ(sorted, std::vector<unsigned int>(keys.begin(), keys.end()));
        EXPECT_TRUE(table->hasSelection());
        EXPECT_EQ(3u, table->getKeptSelection(keys));
        EXPECT_NE(std::string::npos, status->last.find("(3 selected)")) << status->last;
    }
    // The one shown taken out of the selection: the hidden two are left,
    // and nothing to act on.
    unsigned int row = 0;
    while (table->getRowKey(row) != k1)
        ++row;
    click(rowPoint(row), MK_CONTROL);
    EXPECT_FALSE(table->hasSelection());
    EXPECT_TRUE(selectedKeys().empty());
    vector<unsigned int> keys;
    EXPECT_EQ(2u, table->getKeptSelection(keys));
}

TEST_F(TableWindowTest, KeysPageEnterAndBindings) {
    loadMap();
    openTable();
    Reference<Recorder> activated(new Recorder), bound(new Recorder);
    table->setActivateListener(activated, false);
    table->addKeyBinding(VK_DELETE, bound, 7);
    table->addKeyBinding(KEY_BINDING_CTRL | 'D', bound, 8);
    table->requestFocus();
    wgui::pumpFor(20);
    click(rowPoint(0));
    // Page Down: first to the last whole row in view, then a page further.
    key(VK_NEXT);
    int first = table->getCursorRow();
    EXPECT_GT(first, 5);
    EXPECT_EQ(0, table->getScrollPosition());
    key(VK_NEXT);
    EXPECT_GT(table->getCursorRow(), first);
    EXPECT_GT(table->getScrollPosition(), 0);
    key(VK_RETURN);
    ASSERT_EQ(1, activated->count);
    EXPECT_EQ(0xFFFFFFFFu, asTableEvent(activated->last)->getKey());
    EXPECT_EQ(-1, asTableEvent(activated->last)->getColumn());
    EXPECT_TRUE(asTableEvent(activated->last)->getObject() != nullptr);
    EXPECT_FALSE(asTableEvent(activated->last)->isDoubleClick());
    key(VK_DELETE);
    ASSERT_EQ(1, bound->count);
    EXPECT_EQ(7, asKeyBindingEvent(bound->last)->getTag());
    wgui::setModifiers(true, false);
    key('D');
    wgui::setModifiers(false, false);
    ASSERT_EQ(2, bound->count);
    EXPECT_EQ(8, asKeyBindingEvent(bound->last)->getTag());
    EXPECT_EQ((unsigned int)'D', asKeyBindingEvent(bound->last)->getKey());
    // Shift blocks the bindings.
    wgui::setModifiers(false, true);
    key(VK_DELETE);
    wgui::setModifiers(false, false);
    EXPECT_EQ(2, bound->count);
}

TEST_F(TableWindowTest, FindHistoryReturnsToThePrefixRow) {
    loadMap();
    openTable();
    // Typed "5", then "55", then the second 5 taken back.
    table->find("5", false);
    int a = table->getCursorRow();
    ASSERT_GE(a, 0);
    EXPECT_EQ(string("obj5"), service->nameOf(table->getRowKey((unsigned int)a)).c_str());
    table->find("55", false);
    EXPECT_EQ(string("obj55"),
              service->nameOf(table->getRowKey((unsigned int)table->getCursorRow())).c_str());
    table->find("5", false);
    EXPECT_EQ(a, table->getCursorRow());
    // A search that matches nothing leaves the cursor.
    table->find("no such text at all", false);
    EXPECT_EQ(a, table->getCursorRow());
}

TEST_F(TableWindowTest, ColumnResizeStopsAtItsLimits) {
    loadMap();
    openTable();
    ColumnEntry* name = table->getColumns()[4];
    int edge = 1 + table->getColumns()[1]->widthPx + name->widthPx - 1;
    Point press(edge, table->getHeaderHeight() / 2);
    wgui::postMouse(hwnd(), WM_LBUTTONDOWN, press, MK_LBUTTON);
    wgui::postMouse(hwnd(), WM_MOUSEMOVE, Point(press.x - 400, press.y), MK_LBUTTON);
    wgui::pumpFor(20);
    EXPECT_EQ(6, name->widthPx);
    wgui::postMouse(hwnd(), WM_MOUSEMOVE, Point(press.x + 900, press.y), MK_LBUTTON);
    wgui::postMouse(hwnd(), WM_LBUTTONUP, Point(press.x + 900, press.y), 0);
    wgui::pumpFor(20);
    RECT rc;
    GetClientRect(hwnd(), &rc);
    EXPECT_LT(name->widthPx, (int)rc.right);
    EXPECT_GT(name->widthPx, 300);
}

TEST_F(TableWindowTest, ContextMenuShowsColumnsAndTheOwnersEntries) {
    loadMap();
    openTable();
    Reference<MenuHooks> hooks(new MenuHooks);
    table->setMenuHooks(hooks);
    click(rowPoint(1));
    // Right click on an unselected row: it becomes the selection; then
    // Show Categories, Detail Mode, Inline Comments, Show Columns > Value.
    g_menuKeys = {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN};
    g_menuOwner = hwnd();
    SetTimer(nullptr, 0, 200, pressMenuKeys);
    wgui::postMouse(hwnd(), WM_RBUTTONUP, rowPoint(4));
    wgui::pumpFor(600);
    EXPECT_EQ(std::vector<unsigned int>({table->getRowKey(4)}), selectedKeys());
    EXPECT_EQ(4, table->getCursorRow());
    ColumnEntry* value = table->getColumns()[5];
    EXPECT_FALSE(value->visible);
    EXPECT_TRUE(value->defaultVisible) << "the user's choice differs from the default";
    EXPECT_TRUE(hooks->object != nullptr);
    // The owner's entry, last in the menu: Up from the top wraps to it.
    g_menuKeys = {VK_UP, VK_RETURN};
    SetTimer(nullptr, 0, 200, pressMenuKeys);
    wgui::postMouse(hwnd(), WM_RBUTTONUP, rowPoint(4));
    wgui::pumpFor(600);
    EXPECT_EQ(std::vector<unsigned int>({4096u}), hooks->commands);
}

TEST_F(TableWindowTest, TooltipsForCutTitlesAndHorizontalSteps) {
    loadMap();
    openTable(300, 300);
    int headerY = table->getHeaderHeight() / 2;
    int nameX = 1 + table->getColumns()[1]->widthPx + 10;
    // "Name" fits its 140 px; squeezed to 20 px it does not.
    EXPECT_EQ(nullptr, Reference<IWindow>(table->getTooltipWindow(Point(nameX, headerY))).get());
    table->setColumnWidth(4, 20);
    wgui::pumpFor(20);
    Reference<IWindow> tip(table->getTooltipWindow(Point(nameX, headerY)));
    ASSERT_TRUE(tip.get() != nullptr);
    EXPECT_TRUE(tip->cast(ITooltipWindow::ID) != nullptr);
    // The columns are wider than 300 px now that "Value" is 400 wide: line
    // right moves by whole columns, and back.
    table->setColumnWidth(5, 400);
    wgui::pumpFor(20);
    EXPECT_TRUE(table->scrollHorizontal(1, 0, 0));
    EXPECT_TRUE(table->scrollHorizontal(0, 0, 0));
    EXPECT_FALSE(table->scrollHorizontal(0, 0, 0)) << "nothing left of the first column";
}

// A short step right moves the header and rows by copying pixels; the
// column menu button stays put, so what the step leaves on the screen is
// what a fresh paint draws: the button's picture is not copied onto a title,
// and the edge left of the rows is painted anew.
TEST_F(TableWindowTest, ASideStepPaintsWhatAFreshPaintDoes) {
    openTable(300, 200);
    table->setColumnWidth(5, 400);
    wgui::pumpFor(20);
    ASSERT_TRUE(table->scrollHorizontal(1, 0, 0));
    UpdateWindow(hwnd());
    wgui::Picture stepped = wgui::captureClient(hwnd());
    InvalidateRect(hwnd(), nullptr, FALSE);
    UpdateWindow(hwnd());
    wgui::Picture fresh = wgui::captureClient(hwnd());
    ASSERT_EQ(stepped.pixels.size(), fresh.pixels.size());
    int width = stepped.area.width();
    unsigned int differing = 0;
    Rect box(width, 1 << 20, -1, -1);
    for (unsigned int i = 0; i < fresh.pixels.size(); ++i) {
        if (stepped.pixels[i] == fresh.pixels[i])
            continue;
        ++differing;
        int x = (int)(i % width), y = (int)(i / width);
        box = Rect(x < box.left ? x : box.left, y < box.top ? y : box.top,
                   x >= box.right ? x + 1 : box.right, y >= box.bottom ? y + 1 : box.bottom);
    }
    EXPECT_EQ(0u, differing) << "within " << box.left << "," << box.top << " to " << box.right
                             << "," << box.bottom;
    shot("table-side-step.png");
}

TEST_F(TableWindowTest, InlineCommentsSwitchKeepingTheTopRow) {
    loadMap();
    openTable();
    table->scrollVertical(-1, table->getRowTop(40), 0);
    int top = table->getScrollPosition();
    unsigned int topKey = table->getRowKey(40);
    ASSERT_EQ(table->getRowTop(40), top);
    setGlobalInlineComments(true);
    wgui::pumpFor(20);
    int rh = table->getRowHeight();
    for (unsigned int row = 0; row < 60; ++row)
        EXPECT_EQ(linesOf(table->getRowKey(row), true) * (unsigned int)rh,
                  table->getRowHeightAt(row));
    EXPECT_EQ(topKey, table->getRowKey(40));
    EXPECT_EQ(table->getRowTop(40), table->getScrollPosition());
    EXPECT_TRUE(table->getColumns().back()->visible);
}

TEST_F(TableWindowTest, FollowsDeviceChangesAndVanishedObjects) {
    loadMap();
    openTable();
    Reference<IStatusBar> bar(createStatusBar());
    bar->addField(1);
    table->setStatusText(Reference<IStatusText>(createStatusText(bar, 1)));
    unsigned int key = table->getRowKey(5);
    click(rowPoint(5));
    ASSERT_TRUE(service->removeObject(key));
    pump();
    wgui::pumpFor(20);
    EXPECT_EQ(999u, table->getRowCount());
    EXPECT_NE(key, table->getRowKey(5));
    // The vanished object's row leaves the selection.
    EXPECT_EQ(0u, selectedKeys().size());
    // Following the tail: with the last row in view, an added row is brought
    // into view too.
    table->setFollowTail(true);
    table->scrollVertical(7, 0, 0);
    service->addObject("zz new", 5);
    pump();
    wgui::pumpFor(20);
    EXPECT_EQ(1000u, table->getRowCount());
    unsigned int last = table->getRowCount() - 1;
    EXPECT_GE(table->getRowTop(last), table->getScrollPosition());
    EXPECT_LE(table->getRowTop(last + 1), table->getScrollPosition() + table->getPageHeight());
}

// The same list open in another window keeps the map subscribed while this
// table is frozen: an object the device removes leaves the map and is freed
// there, but the frozen table still shows, paints and finds it.
TEST_F(TableWindowTest, AFrozenTableHoldsTheObjectsItShows) {
    loadMap();
    openTable();
    Reference<Recorder> otherWindow(new Recorder);
    map->addListener(otherWindow);
    table->setFrozen(true);
    unsigned int key = table->getRowKey(5);
    std::vector<std::string> freed;
    g_freedRows = &freed;
    ASSERT_TRUE(service->removeObject(key));
    pump();
    RedrawWindow(hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    wgui::pumpFor(20);
    EXPECT_GT(otherWindow->count, 0) << "the map heard the removal";
    EXPECT_TRUE(freed.empty()) << "a shown row's object was freed";
    EXPECT_EQ(key, table->getRowKey(5));
    table->setFrozen(false);
    pump();
    wgui::pumpFor(20);
    EXPECT_EQ(1u, freed.size()) << "thawed, the table lets the object go";
    EXPECT_NE(key, table->getRowKey(5));
    g_freedRows = nullptr;
    map->removeListener(otherWindow);
}

TEST_F(TableWindowTest, DetailModeLaysOutFieldsByName) {
    loadMap();
    openTable(620, 360);
    table->setDetailMode(true);
    wgui::pumpFor(30);
    EXPECT_TRUE(table->isDetailMode());
    // "_name" fits the longest title with its colon.
    EXPECT_GT(table->getColumns()[2]->width, 10);
    shot("table-detail.png");
    int width = table->getColumns()[2]->width;
    table->setDetailMode(false);
    table->setDetailMode(true);
    EXPECT_EQ(width, table->getColumns()[2]->width);
}

TEST_F(TableWindowTest, EmptyTableShowsTheHintAndItsLink) {
    loadMap(50);
    openTable();
    EXPECT_EQ(0u, table->getRowCount());
    bool link = false;
    EXPECT_FALSE(map->getStatus(&link).empty());
    EXPECT_TRUE(link);
    wgui::pumpFor(30);
    shot("table-hint.png");
    // The hint is red, a third of the way down.
    RECT rc;
    GetClientRect(hwnd(), &rc);
    bool red = false;
    for (int y = rc.bottom / 3; y < rc.bottom / 3 + 30 && !red; ++y)
        for (int x = 0; x < rc.right && !red; x += 1)
            red = wgui::pixelAt(hwnd(), Point(x, y)) == RGB(255, 0, 0);
    EXPECT_TRUE(red);
}

} // namespace

// --- sorting, placement and hierarchy -------------------------------------------

namespace {

// Counts the rows the table tests: a reload tests every object.
bool countAccepts(IObject*, void* counter, void*) {
    ++*static_cast<unsigned int*>(counter);
    return true;
}

} // namespace

class TableOrderTest : public TableWindowTest {
protected:
    // The middle of an entry's header cell.
    Point headerPoint(unsigned int entry) {
        ColumnEntries const& columns = table->getColumns();
        int x = 1;
        for (unsigned int i = 0; i < entry; ++i)
            if (columns[i]->visible)
                x += columns[i]->widthPx;
        return Point(x + columns[entry]->widthPx / 2, table->getHeaderHeight() / 2);
    }
    void clickHeader(unsigned int entry) { click(headerPoint(entry)); }
    unsigned int valueAt(unsigned int row) { return service->valueOf(table->getRowKey(row)); }
    std::vector<unsigned int> sortCodes() {
        vector<unsigned int> codes;
        table->getSortColumns(codes);
        return std::vector<unsigned int>(codes.begin(), codes.end());
    }
    std::vector<unsigned int> rowKeys() {
        std::vector<unsigned int> keys;
        for (unsigned int i = 0; i < table->getRowCount(); ++i)
            keys.push_back(table->getRowKey(i));
        return keys;
    }
    unsigned int rowOf(unsigned int key) {
        std::vector<unsigned int> keys = rowKeys();
        return (unsigned int)(std::find(keys.begin(), keys.end(), key) - keys.begin());
    }
};

TEST_F(TableOrderTest, HeaderClicksMakeFlipAndReorderTheSortKeys) {
    loadMap();
    openTable();
    EXPECT_EQ(std::vector<unsigned int>({0}), sortCodes()) << "the first column sorts at start";
    clickHeader(5); // Value
    EXPECT_EQ(std::vector<unsigned int>({1, 0}), sortCodes());
    for (unsigned int row = 1; row < table->getRowCount(); ++row)
        ASSERT_LE(valueAt(row - 1), valueAt(row)) << row;
    clickHeader(5);
    EXPECT_EQ(std::vector<unsigned int>({254, 0}), sortCodes());
    for (unsigned int row = 1; row < table->getRowCount(); ++row)
        ASSERT_GE(valueAt(row - 1), valueAt(row)) << row;
    // A press on one header released over another sorts nothing.
    wgui::postMouse(hwnd(), WM_LBUTTONDOWN, headerPoint(4), MK_LBUTTON);
    wgui::postMouse(hwnd(), WM_LBUTTONUP, headerPoint(5), 0);
    wgui::pumpFor(20);
    EXPECT_EQ(std::vector<unsigned int>({254, 0}), sortCodes());
    clickHeader(4); // Name: primary, Value descending second
    EXPECT_EQ(std::vector<unsigned int>({0, 254}), sortCodes());
    table->setShowCategories(true);
    wgui::pumpFor(30);
    shot("table-sorted.png");
    // Strict order keeps the keys and shows the source's order.
    table->setStrictOrder(true);
    clickHeader(0);
    EXPECT_EQ(std::vector<unsigned int>({0, 254}), sortCodes());
    table->reload();
    EXPECT_EQ(1u, table->getRowKey(0));
    EXPECT_EQ(2u, table->getRowKey(1));
}

TEST_F(TableOrderTest, DeviceChangesPlaceSingleRowsAndFreezeHoldsThem) {
    loadMap();
    openTable(520, 300);
    vector<unsigned int> byValue(1, 1u);
    table->setSortColumns(byValue);
    table->reload();
    unsigned int tested = 0;
    table->setAcceptFunction(countAccepts, &tested, nullptr);
    // Values are the ids: the first row moves to the end.
    unsigned int first = table->getRowKey(0);
    service->setValue(first, 5000);
    pump();
    wgui::pumpFor(20);
    EXPECT_EQ(first, table->getRowKey(999));
    unsigned int added = service->addObject("zz mid", 500);
    pump();
    wgui::pumpFor(20);
    EXPECT_EQ(500u, valueAt(rowOf(added) - 1)) << "after the row of the same value";
    EXPECT_LT(tested, 10u) << "no reload";
    // Frozen: nothing moves (the map even stops its subscription while
    // nobody listens); thawed, the table reloads and shows its last row.
    table->setFrozen(true);
    service->setValue(first, 0);
    pump();
    wgui::pumpFor(20);
    EXPECT_EQ(first, table->getRowKey(1000));
    EXPECT_EQ(0, table->getScrollPosition());
    table->setFrozen(false);
    EXPECT_GT(table->getScrollPosition(), 0);
    for (int i = 0; i < 50 && table->getRowKey(0) != first; ++i) {
        pump();
        wgui::pumpFor(20);
    }
    EXPECT_EQ(first, table->getRowKey(0));
}

TEST_F(TableOrderTest, LateParentIndentsItsChildrenAndLoopsShowFlat) {
    service->config().fanOut = 3;
    service->config().depth = 3;
    service->config().withheld = 2;
    service->config().remarkedPercent = 0;
    loadMap();
    openTable(420, 520);
    table->setHierarchical(true);
    table->setColumnVisible(string("Value"), false);
    table->reload();
    ASSERT_EQ(999u, table->getRowCount());
    // 5, 6 and 7 hang under the withheld 2: first at the top level, after
    // the whole subtree of 1 (names in natural order).
    EXPECT_EQ(27u, rowOf(5));
    EXPECT_EQ(rowOf(5) + 1, rowOf(14));
    service->releaseWithheld();
    pump();
    wgui::pumpFor(30);
    ASSERT_EQ(1000u, table->getRowCount());
    EXPECT_EQ(0u, rowOf(1));
    EXPECT_EQ(1u, rowOf(2));
    EXPECT_EQ(2u, rowOf(5));
    EXPECT_EQ(3u, rowOf(14)) << "5's first child follows it";
    shot("table-hierarchy.png");
    // A loop between 1 and 2: every row still shows, once.
    service->config().parentLoop = true;
    table->reload();
    std::vector<unsigned int> keys = rowKeys();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(1000u, (unsigned int)(std::unique(keys.begin(), keys.end()) - keys.begin()));
}

TEST_F(TableOrderTest, StrictOrderDragReportsTheKeyBelowTheMark) {
    loadMap();
    openTable();
    Reference<Recorder> moves(new Recorder);
    table->setMoveListener(moves);
    table->reload();
    EXPECT_EQ(1u, table->getRowKey(0)) << "strict order: the device's order";
    // Drag row 2 down and let go between rows 5 and 6.
    Point from = rowPoint(2);
    int top6 = table->getHeaderHeight() + 1 + table->getRowTop(6) - table->getScrollPosition();
    Point to(from.x, top6 - 4);
    wgui::postMouse(hwnd(), WM_LBUTTONDOWN, from, MK_LBUTTON);
    wgui::postMouse(hwnd(), WM_MOUSEMOVE, Point(from.x, from.y + 10), MK_LBUTTON);
    wgui::postMouse(hwnd(), WM_MOUSEMOVE, to, MK_LBUTTON);
    wgui::postMouse(hwnd(), WM_LBUTTONUP, to, 0);
    wgui::pumpFor(30);
    ASSERT_EQ(1, moves->count);
    TableEvent* event = static_cast<TableEvent*>(moves->last.get());
    EXPECT_EQ(table->getRowKey(6), event->getKey());
    EXPECT_EQ(5, table->getCursorRow());
    table->removeMoveListener(moves);
}

// The width a "#" cell needs for the number's text in the table's font:
// the cell gives its text the column's width less 5 pixels of margins.
int positionWidthFor(char const* number) {
    Reference<IDC> dc(createScreenDC());
    dc->selectFont(getDefaultGUIFont());
    return dc->getTextSize(number).x + 5;
}

TEST(TableLoadView, RowNumberColumnFollowsTheDigitsOfTheRowCount) {
    Reference<BatchRows> rows(new BatchRows);
    IWindow* window = createTable(true);
    Table* table = asTable(window);
    table->setStrictOrder(true);
    table->setSource(rows.get());
    Reference<wgui::Host> host(new wgui::Host(Rect(Point(40, 40), Point(420, 320))));
    host->fillWithChild = true;
    host->add(window);
    wgui::open(host);
    wgui::pumpFor(30);
    ColumnEntry* number = table->getColumns()[0];
    ASSERT_TRUE(number->visible);
    int made = number->widthPx;

    rows->tellBatch(1, 99, false);
    EXPECT_EQ(made, number->widthPx) << "two digits fit the width it was made with";
    rows->tellBatch(100, 100, false);
    EXPECT_GE(number->widthPx, positionWidthFor("100")) << "row 100 shows whole";
    rows->tellBatch(101, 12000, false);
    EXPECT_GE(number->widthPx, positionWidthFor("12000"));
    EXPECT_EQ(number->defaultWidth, number->width) << "no width of the user's to store";
    table->bringIntoView(table->getRowCount() - 1);
    wgui::pumpFor(30);
    UpdateWindow(table->getHandle());
    EXPECT_TRUE(
        wgui::saveClientPNG(table->getHandle(), wgui::screenshotDir() + "/table-row-numbers.png"));
    host->destroy();
    wgui::pumpFor(30);
}

// A table of rows told in batches in a window of its own, with its status
// line recorded.
Reference<wgui::Host> openBatchTable(BatchRows* rows, StatusRecorder* status, Table*& table) {
    IWindow* window = createTable(false);
    table = asTable(window);
    table->setStatusText(status);
    table->setSource(rows);
    Reference<wgui::Host> host(new wgui::Host(Rect(Point(40, 40), Point(420, 320))));
    host->fillWithChild = true;
    host->add(window);
    wgui::open(host);
    wgui::pumpFor(30);
    return host;
}

TEST(TableLoadView, BatchesThatNeedAReloadWaitForOneHoweverQuickItIs) {
    Reference<BatchRows> rows(new BatchRows);
    Reference<StatusRecorder> status(new StatusRecorder);
    Table* table = nullptr;
    Reference<wgui::Host> host = openBatchTable(rows.get(), status.get(), table);

    // Each batch comes before the rows so far, so that a reload must place
    // it. Told back to back, as an in-process list tells its pages, they
    // wait for one reload rather than each re-reading every row.
    unsigned int const batches = 40, size = 500;
    unsigned int before = status->changes;
    for (unsigned int b = batches; b > 1; --b)
        rows->tellBatch((b - 1) * size + 1, b * size, true);
    EXPECT_LT(status->changes - before, 6u);
    rows->tellBatch(1, size, false);
    EXPECT_EQ("20000 items", status->last);
    ASSERT_EQ(batches * size, table->getRowCount());
    // In the source's order: the batches as they came.
    EXPECT_EQ((batches - 1) * size + 1, table->getRowKey(0));
    EXPECT_EQ(size, table->getRowKey(batches * size - 1));
    host->destroy();
    wgui::pumpFor(30);
}

TEST(TableLoadView, BatchesOfALoadShowAfterAPauseAtItsEndAndWhenFrozen) {
    Reference<BatchRows> rows(new BatchRows);
    Reference<StatusRecorder> status(new StatusRecorder);
    Table* table = nullptr;
    Reference<wgui::Host> host = openBatchTable(rows.get(), status.get(), table);

    // The first rows show at once; the batches after them wait for a pause.
    rows->tellBatch(1, 100, true);
    EXPECT_EQ("100 items", status->last);
    rows->tellBatch(101, 200, true);
    rows->tellBatch(201, 300, true);
    EXPECT_EQ(300u, table->getRowCount());
    EXPECT_EQ("100 items", status->last);
    wgui::pumpFor(300);
    EXPECT_EQ("300 items", status->last);
    // The load's last batch shows at once.
    rows->tellBatch(301, 400, true);
    rows->tellBatch(401, 500, false);
    EXPECT_EQ("500 items", status->last);
    // Frozen, the rows taken so far show; nothing comes after.
    rows->tellBatch(501, 600, true);
    table->setFrozen(true);
    EXPECT_EQ("600 items", status->last);
    wgui::pumpFor(300);
    EXPECT_EQ("600 items", status->last);
    // A table closed while its rows wait is not called after.
    table->setFrozen(false);
    rows->tellBatch(601, 700, true);
    EXPECT_EQ("600 items", status->last);
    host->destroy();
    wgui::pumpFor(300);
    EXPECT_FALSE(rows->listener);
    EXPECT_EQ("600 items", status->last);
}
