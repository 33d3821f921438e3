// The table's filter bar, filter rows, saved settings and Find edit under
// Wine, over an object map loaded from the simulated device's table (objects
// "obj1" to "obj200" whose value is their number): showing and hiding the
// bar, pending colours and the "Filter" button, rows added and removed,
// wrong input turning red, restricted columns, settings that bring the rows
// back, and the Find edit's keys; with the screenshot table-filters.png.
#include <windows.h>

#include "widget_gui.h"

#include "data/field_kinds.h"
#include "data/login_info.h"
#include "data/object_map.h"
#include "devsim/core/table_service.h"
#include "values/filter_factories.h"
#include "values/number_convertors.h"
#include "values/text_convertors.h"
#include "link/connection.h"
#include "data/admin_link.h"
#include "link/link_test_util.h"
#include "uik/enumeration.h"
#include "uik/keynav.h"
#include "uik/settings_manager.h"
#include "uik/settings_message.h"
#include "uik/toolbar.h"
#include "widgets/column_kinds.h"
#include "widgets/combo_box.h"
#include "widgets/filter_bar.h"
#include "widgets/table.h"
#include "widgets/text_edit.h"
#include "widgets/widget_metrics.h"
#include "uik/gdi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

unsigned int const PATH[] = {24, 1, 0xFFFFFFFFu};
unsigned int const OBJECTS = 200;
// Entry indexes of the owner columns (after the four built-in entries).
unsigned int const NAME = 4, VALUE = 5, QUERY = 6, KIND = 7;

class Row : public IObject {
public:
    IPacker* getPacker() override;
    string toString() override { return name; }
    string name;
    unsigned int value = 0;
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
        packer = createPacker();
        packer->add(10, createStringElement(name, devsim::TABLE_NAME_KEY));
        packer->add(11, createU32Element(value, devsim::TABLE_VALUE_KEY));
        destroy(name);
        destroy(value);
    }
    return packer;
}

void* makeRow(kx::message const&) {
    return static_cast<IObject*>(new Row);
}

// The number factory of a column whose filters the device could evaluate.
class QueryFactory : public IFilterFactory {
public:
    explicit QueryFactory(IFilterFactory* inner) : m_inner(inner) {}
    void addOperators(vector<unsigned int>& ops) override { m_inner->addOperators(ops); }
    IRowFilter* makeFilter(unsigned int op, string const& text) override {
        return m_inner->makeFilter(op, text);
    }
    bool hasDeviceQuery() override { return true; }

private:
    Reference<IFilterFactory> m_inner;
};

// The map as a table's main source, counting the filters it is given.
class RecordingSource : public IMapModel {
public:
    explicit RecordingSource(IMapModel* map) : m_map(map) {}
    void* cast(unsigned int id) override { return id == MAP_MODEL_ID ? this : nullptr; }
    IObject* find(unsigned int id) override { return m_map->find(id); }
    unsigned int getID(IObject* o) override { return m_map->getID(o); }
    unsigned int nextID(IObject* o) override { return m_map->nextID(o); }
    unsigned int getParentID(IObject* o) override { return m_map->getParentID(o); }
    unsigned int getIndex(IObject* o) override { return m_map->getIndex(o); }
    unsigned int getTotal() override { return m_map->getTotal(); }
    MapIterator* createIterator() override { return m_map->createIterator(); }
    string getStatus(bool* tooMany) override { return m_map->getStatus(tooMany); }
    void reload() override { m_map->reload(); }
    void getRowLook(IObject* o, RowLook& look) override { m_map->getRowLook(o, look); }
    string getFieldText(IObject* o) override { return m_map->getFieldText(o); }
    void getFieldItems(IObject* o, vector<string>& items) override {
        m_map->getFieldItems(o, items);
    }
    void addListener(EventListener* l) override { m_map->addListener(l); }
    void removeListener(EventListener* l) override { m_map->removeListener(l); }
    void setFilters(vector<IBase*> const& filters) override {
        given.push_back((unsigned int)filters.size());
    }
    std::vector<unsigned int> given;

private:
    Reference<IMapModel> m_map;
};

IComboBox* combo(IWindow* window) {
    return static_cast<IComboBox*>(window->cast(IComboBox::ID));
}

std::vector<unsigned int> operatorsOf(IFilterRow* row) {
    vector<unsigned int> values;
    static_cast<IEnum*>(row->cast(IEnum::ID))->getValues(values);
    return std::vector<unsigned int>(values.begin(), values.end());
}

// Where the window shows on the screen, for a lightweight window too.
RECT screenRect(IWindow* window) {
    RECT rect;
    if (!window->isLightweight()) {
        GetWindowRect(window->getHandle(), &rect);
        return rect;
    }
    Rect bounds = window->getBounds();
    Point origin = window->toScreen(Point(bounds.left, bounds.top));
    SetRect(&rect, origin.x, origin.y, origin.x + bounds.width(), origin.y + bounds.height());
    return rect;
}

bool sameColor(Color const& a, Color const& b) {
    return a.value() == b.value();
}

class TableFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        link = linktest::newAdminLink();
        devsim::TableConfig config;
        config.objects = OBJECTS;
        link->device.addService(new devsim::TableService(config));
        linktest::logInAsAdmin(link);
        ASSERT_TRUE(getLogin()->isLoggedIn());
        installKeyNavigation();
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
        releaseSettingsManager();
        linktest::endAdminLink();
        link = nullptr;
    }
    void pump() { linktest::pumpDevice(link); }
    void loadMap() {
        map = createObjectMap(makeRow, PATH, true, 0);
        map->open(true);
        pump();
    }
    // Name (text), Value (number) and Query (a number the device could
    // filter) over the map, in a shown window with a Find edit above.
    Table* makeTable() {
        member name = memberOf(&Row::name, mbr_type_string());
        member value = memberOf(&Row::value, mbr_type_generic(4));
        Table* t = asTable(createTable(false));
        t->addColumn(createTextColumn(name, textConvertor(0, 0xFFFFFFFFu, false), true), "Name",
                     140, string(), true, stringFilterFactory(name, nullptr));
        // Decimal numbers grouped by decades (10, 100, 1000).
        t->addColumn(createTextColumn(value, radixNumberConvertor(10, 0, 0xFFFFFFFFu, 0, 0), false),
                     "Value", 90, string(), true, numberFilterFactory(value, 10, nullptr));
        t->addHiddenColumn("Query", new QueryFactory(numberFilterFactory(value, 10, nullptr)));
        // A text column whose values are offered as choices.
        static char const* kinds[] = {"obj1", "obj2", nullptr};
        t->addHiddenColumn("Kind", stringFilterFactory(name, Reference<IEnum>(createEnum(kinds))));
        destroy(name);
        destroy(value);
        t->setSource(static_cast<IMapModel*>(map.get()));
        return t;
    }
    void openTable() {
        table = makeTable();
        findEdit = createTextEdit(false, false);
        host = new wgui::Host(Rect(Point(40, 40), Point(640, 420)));
        host->add(findEdit);
        host->add(table);
        wgui::open(host);
        findEdit->setBounds(nullptr, Rect(Point(4, 4), Point(200, 22)), 0);
        table->setBounds(nullptr, Rect(Point(0, 30), Point(640, 390)), 0);
        table->setFindEdit(findEdit);
        wgui::pumpFor(30);
    }
    HWND hwnd() { return table->getHandle(); }
    IFilterBar* bar() { return table->getFilterBar(); }
    IFilterRow* row(unsigned int i) { return bar()->rowAt(i); }
    IToolbar* filterToolbar() {
        return static_cast<IToolbar*>(bar()->getToolbar()->cast(IToolbar::ID));
    }
    // Focuses the row's value editor and types the text into it.
    void type(IFilterRow* r, std::string const& text) {
        // Other programs on the shared display may hold the activation.
        SetForegroundWindow(host->getHandle());
        r->focusValue();
        IWindow* edit = r->part(2);
        EXPECT_TRUE(wgui::pump([&] { return edit->hasFocus(); }));
        for (char c : text)
            wgui::postChar(hwnd(), c);
        EXPECT_TRUE(wgui::pump([&] { return std::string(edit->getText().c_str()) == text; }));
    }
    // A column, an operator and a typed value.
    void fill(IFilterRow* r, unsigned int column, unsigned int op, std::string const& value) {
        combo(r->part(0))->setValue(column);
        combo(r->part(1))->setValue(op);
        type(r, value);
    }
    void press() {
        filterToolbar()->click(0);
        wgui::pumpFor(20);
    }

    Reference<linktest::DeviceLink> link;
    Reference<ObjectMap> map;
    Reference<wgui::Host> host;
    Reference<IWindow> findEdit;
    Table* table = nullptr;
};

TEST_F(TableFilterTest, RowsApplyAndHidingTheBarReloads) {
    loadMap();
    openTable();
    ASSERT_EQ(OBJECTS, table->getRowCount());
    table->setFilterBarVisible(true);
    table->setFilterBarVisible(true);
    wgui::pumpFor(20);
    ASSERT_EQ(1u, bar()->rowCount());
    IFilterRow* r = row(0);
    // The operator list follows the column's factory.
    combo(r->part(0))->setValue(VALUE);
    EXPECT_EQ(std::vector<unsigned int>({2, 3, 6, 7, 8, 9}), operatorsOf(r));
    // A column with value choices: the choice replaces the text edit, empty.
    type(r, "leftover");
    combo(r->part(0))->setValue(KIND);
    EXPECT_TRUE(r->part(3)->isVisible());
    EXPECT_FALSE(r->part(2)->isVisible());
    EXPECT_TRUE(r->part(3)->getText().empty());
    EXPECT_TRUE(bar()->isPending()) << "the row held a value";
    combo(r->part(0))->setValue(NAME);
    EXPECT_TRUE(r->part(2)->isVisible());
    EXPECT_FALSE(r->part(3)->isVisible());
    EXPECT_EQ(std::vector<unsigned int>({0, 1, 2, 3}), operatorsOf(r));
    EXPECT_TRUE(sameColor(FILTER_CHANGED_COLOR, r->partColor(0)));
    // Back to the applied state for the rules below.
    table->applyFilters();
    ASSERT_FALSE(bar()->isPending());
    EXPECT_TRUE(sameColor(FILTER_APPLIED_COLOR, r->partColor(0)));
    // An operator change with an empty value is blue but not pending.
    combo(r->part(1))->setValue(FILTER_IS);
    EXPECT_TRUE(sameColor(FILTER_CHANGED_COLOR, r->partColor(1)));
    EXPECT_FALSE(bar()->isPending());

    fill(r, VALUE, FILTER_LESS, "11");
    EXPECT_TRUE(sameColor(FILTER_CHANGED_COLOR, r->partColor(2)));
    EXPECT_TRUE(bar()->isPending());
    // Enter in the value presses "Filter", the toolbar's default button.
    wgui::postKey(hwnd(), VK_RETURN);
    wgui::pumpFor(30);
    EXPECT_EQ(10u, table->getRowCount());
    EXPECT_TRUE(table->isFiltering());
    EXPECT_FALSE(bar()->isPending());
    EXPECT_TRUE(sameColor(FILTER_APPLIED_COLOR, r->partColor(2)));

    table->setFilterBarVisible(false);
    wgui::pumpFor(20);
    EXPECT_EQ(OBJECTS, table->getRowCount());
    EXPECT_FALSE(table->isFiltering());
    EXPECT_EQ(0u, bar()->rowCount());
}

TEST_F(TableFilterTest, RowsAreAddedAndRemoved) {
    loadMap();
    openTable();
    table->setFilterBarVisible(true);
    wgui::pumpFor(20);
    IFilterRow* only = row(0);
    Reference<IWindow> held(only);
    bar()->removeRow(only);
    ASSERT_EQ(1u, bar()->rowCount());
    EXPECT_NE(only, row(0)) << "the last row removed leaves a new empty one";
    EXPECT_FALSE(row(0)->hasValue());
    int height = bar()->getBounds().height();

    bar()->insertRowAfter(row(0));
    bar()->insertRowAfter(row(1));
    ASSERT_EQ(3u, bar()->rowCount());
    IFilterRow* third = row(2);
    // "Add" on the second of three rows: the new row comes third, focused.
    IFilterRow* added = bar()->insertRowAfter(row(1));
    wgui::pumpFor(20);
    ASSERT_EQ(4u, bar()->rowCount());
    EXPECT_EQ(added, row(2));
    EXPECT_EQ(third, row(3));
    EXPECT_TRUE(added->part(2)->hasFocus());
    EXPECT_GT(bar()->getBounds().height(), height);
    // Rows line up: every value editor starts at the same x.
    for (unsigned int i = 1; i < 4; ++i)
        EXPECT_EQ(row(0)->part(2)->getBounds().left, row(i)->part(2)->getBounds().left);
}

// The table opens at its preferred width with the bar hidden; the row shown
// later keeps its column choice, a value of VALUE_MIN_CHARS average
// characters and its buttons, all inside the table and none over another
// or over "Filter".
TEST_F(TableFilterTest, ARowFitsTheTableAtItsPreferredWidth) {
    loadMap();
    table = makeTable();
    host = new wgui::Host(Rect(Point(40, 40), Point(200, 300)));
    host->add(table);
    wgui::open(host);
    // A frame asks its realised content for the size it opens at.
    Point size = table->computeSize(-1, -1);
    SetWindowPos(host->getHandle(), nullptr, 0, 0, size.x + 40, 300, SWP_NOMOVE | SWP_NOZORDER);
    table->setBounds(nullptr, Rect(Point(0, 0), Point(size.x, 300)), 0);
    table->setFilterBarVisible(true);
    wgui::pumpFor(20);
    IFilterRow* r = row(0);
    struct Part {
        char const* name;
        unsigned int index;
        int least;
    } const parts[] = {
        {"column", 0, r->part(0)->computeSize(-1, -1).x},
        {"value", 2, averageCharsWidth(table, getDefaultGUIFont(), VALUE_MIN_CHARS)},
        {"buttons", 4, r->part(4)->computeSize(-1, -1).x},
    };
    for (Part const& part : parts) {
        EXPECT_GT(part.least, 0) << part.name;
        EXPECT_GE(r->part(part.index)->getBounds().width(), part.least) << part.name;
    }
    // The controls as shown, "Filter" included, each apart from the others
    // and inside the table.
    std::vector<IWindow*> shown;
    for (unsigned int index : {0u, 1u, 2u, 3u})
        if (r->part(index)->isVisible())
            shown.push_back(r->part(index));
    for (IWindow* toolbar : {r->part(4), bar()->getToolbar()})
        for (IWindow* button = toolbar->getChild(nullptr); button;
             button = toolbar->getChild(button))
            if (button->isVisible() && !button->getBounds().isEmpty())
                shown.push_back(button);
    ASSERT_EQ(6u, shown.size()) << "column, operator, value, Add, Remove and Filter";
    RECT client;
    GetClientRect(hwnd(), &client);
    MapWindowPoints(hwnd(), nullptr, reinterpret_cast<POINT*>(&client), 2);
    for (unsigned int i = 0; i < shown.size(); ++i) {
        RECT a = screenRect(shown[i]), inside;
        EXPECT_TRUE(IntersectRect(&inside, &a, &client) && EqualRect(&inside, &a)) << i;
        for (unsigned int j = i + 1; j < shown.size(); ++j) {
            RECT b = screenRect(shown[j]), common;
            EXPECT_FALSE(IntersectRect(&common, &a, &b)) << i << " overlaps " << j;
        }
    }
    wgui::saveClientPNG(host->getHandle(), wgui::screenshotDir() + "/table-filter-narrow.png");
}

TEST_F(TableFilterTest, WrongRowsTurnRedAndFocusTheLowest) {
    loadMap();
    openTable();
    table->setFilterBarVisible(true);
    bar()->insertRowAfter(row(0));
    bar()->insertRowAfter(row(1));
    wgui::pumpFor(20);
    fill(row(0), VALUE, FILTER_GREATER, "abc");
    fill(row(1), NAME, FILTER_CONTAINS, "obj1");
    fill(row(2), VALUE, FILTER_IS, "12x");
    press();
    // The valid row still filters: obj1, obj10-19, obj100-199.
    EXPECT_EQ(111u, table->getRowCount());
    EXPECT_TRUE(sameColor(FILTER_WRONG_COLOR, row(0)->partColor(2)));
    EXPECT_TRUE(sameColor(FILTER_APPLIED_COLOR, row(1)->partColor(2)));
    EXPECT_TRUE(sameColor(FILTER_WRONG_COLOR, row(2)->partColor(2)));
    EXPECT_TRUE(row(2)->part(2)->hasFocus());
    EXPECT_TRUE(bar()->isPending());

    // Both sort arrows, and headings by the primary key's decades: Value
    // ascending first (the device's order already), Name descending second.
    vector<unsigned int> keys;
    keys.push_back(1);
    keys.push_back(255 - 0);
    table->setSortColumns(keys);
    table->setShowCategories(true);
    bar()->removeRow(row(2));

    wgui::pumpFor(30);
    UpdateWindow(hwnd());
    EXPECT_TRUE(wgui::saveClientPNG(hwnd(), wgui::screenshotDir() + "/table-filters.png"));
}

TEST_F(TableFilterTest, ValuesOfAnyBytesGiveNoFilter) {
    loadMap();
    openTable();
    table->setFilterBarVisible(true);
    wgui::pumpFor(20);
    IFilterRow* r = row(0);
    combo(r->part(0))->setValue(VALUE);
    combo(r->part(1))->setValue(FILTER_LESS);
    std::string const values[] = {
        std::string("\x80\xff\xfe", 3),
        std::string("1\x00"
                    "2",
                    3),
        "\x1b[2J",
        "99999999999",
        "-1",
        "0x",
        "%s%n",
        "12 34",
    };
    for (std::string const& v : values) {
        r->part(2)->setText(string(v.data(), (unsigned int)v.size()));
        table->applyFilters();
        EXPECT_TRUE(sameColor(FILTER_WRONG_COLOR, r->partColor(2))) << v;
        EXPECT_FALSE(table->isFiltering()) << v;
        EXPECT_EQ(OBJECTS, table->getRowCount()) << v;
    }
}

TEST_F(TableFilterTest, TheMainSourceGetsOnlyItsOwnColumnsConditions) {
    loadMap();
    Reference<RecordingSource> main(new RecordingSource(map.get()));
    member value = memberOf(&Row::value, mbr_type_generic(4));
    table = asTable(createTable(false));
    table->setSource(static_cast<IMapModel*>(main.get()));
    table->addColumn(createTextColumn(value, numberConvertor(0, 0xFFFFFFFFu), false), "Value", 90,
                     string(), true, numberFilterFactory(value, 10, nullptr));
    // The same objects joined again by key, as a second source.
    table->addSource(static_cast<IMapModel*>(map.get()));
    table->addColumn(createTextColumn(value, numberConvertor(0, 0xFFFFFFFFu), false), "Joined", 90,
                     string(), true, numberFilterFactory(value, 10, nullptr));
    destroy(value);
    host = new wgui::Host(Rect(Point(40, 40), Point(640, 420)));
    host->fillWithChild = true;
    host->add(table);
    wgui::open(host);
    table->setFilterBarVisible(true);
    bar()->insertRowAfter(row(0));
    wgui::pumpFor(20);
    fill(row(0), 4, FILTER_GREATER, "100");
    fill(row(1), 5, FILTER_LESS, "151");
    press();
    EXPECT_EQ(std::vector<unsigned int>({1}), main->given);
    // The table still tests both: 101 to 150.
    EXPECT_EQ(50u, table->getRowCount());
    // Emptied rows clear the filters and bring every row back.
    row(0)->part(2)->setText(string());
    row(1)->part(2)->setText(string());
    table->applyFilters();
    EXPECT_EQ(OBJECTS, table->getRowCount());
    EXPECT_EQ(std::vector<unsigned int>({1, 0}), main->given);
}

TEST_F(TableFilterTest, RestrictedColumnsKeepDeviceQueries) {
    // Too many objects to show: the map loads none and shows a hint.
    map = createObjectMap(makeRow, PATH, true, 0);
    map->setMaxObjects(50, "The table has too many objects to show.");
    openTable();
    table->setFilterBarVisible(true);
    wgui::pumpFor(20);
    IComboBox* columns = combo(row(0)->part(0));
    unsigned int chosen = 0;
    columns->setValue(NAME);
    EXPECT_TRUE(columns->getValue(chosen));
    map->open(true);
    pump();
    wgui::pumpFor(20);
    ASSERT_TRUE(bar()->isRestrictedColumns());
    columns->setValue(NAME);
    EXPECT_FALSE(columns->getValue(chosen));
    columns->selectFirst();
    ASSERT_TRUE(columns->getValue(chosen));
    EXPECT_EQ(QUERY, chosen);
}

TEST_F(TableFilterTest, AFailedLoadLeavesEveryColumnToChoose) {
    // Nothing is served at this path: the load fails, and the map's hint
    // says so; the table still filters on its own columns.
    unsigned int const nowhere[] = {24, 9, 0xFFFFFFFFu};
    map = createObjectMap(makeRow, nowhere, true, 0);
    openTable();
    table->setFilterBarVisible(true);
    map->open(true);
    pump();
    wgui::pumpFor(20);
    ASSERT_NE(std::string(map->getStatus(nullptr).c_str()).find("ERROR: "), std::string::npos);
    EXPECT_FALSE(bar()->isRestrictedColumns());
    IComboBox* columns = combo(row(0)->part(0));
    unsigned int chosen = 0;
    for (unsigned int column : {NAME, VALUE, KIND}) {
        columns->setValue(column);
        EXPECT_TRUE(columns->getValue(chosen) && chosen == column) << column;
    }
}

TEST_F(TableFilterTest, SettingsBringTheRowsBack) {
    loadMap();
    openTable();
    table->setFilterBarVisible(true);
    fill(row(0), VALUE, FILTER_LESS, "11");
    press();
    ASSERT_EQ(10u, table->getRowCount());
    Reference<IMessage> record(createMessage());
    table->saveSettings(record, 0);
    ASSERT_TRUE(record->get("filters"));
    EXPECT_EQ(4u, record->get("filters")->size());

    Table* other = makeTable();
    host->add(other);
    other->setBounds(nullptr, Rect(Point(0, 30), Point(640, 390)), 0);
    other->loadSettings(record);
    wgui::pumpFor(30);
    EXPECT_TRUE(other->isFilterBarVisible());
    ASSERT_EQ(1u, other->getFilterBar()->rowCount());
    EXPECT_EQ(10u, other->getRowCount());
    EXPECT_EQ(std::string("11"), other->getFilterBar()->rowAt(0)->part(2)->getText().c_str());
    other->destroy();
}

TEST_F(TableFilterTest, FindEditFollowsCaseEscAndClicks) {
    loadMap();
    openTable();
    findEdit->requestFocus();
    HWND hostHwnd = host->getHandle();
    for (char c : std::string("OBJ7"))
        wgui::postChar(hostHwnd, c);
    wgui::pumpFor(30);
    int cursor = table->getCursorRow();
    ASSERT_GE(cursor, 0);
    EXPECT_EQ(7u, table->getRowKey((unsigned int)cursor));
    // Esc in the edit empties it and gives the focus to the table.
    wgui::postKey(hostHwnd, VK_ESCAPE);
    wgui::pumpFor(30);
    EXPECT_TRUE(findEdit->getText().empty());
    EXPECT_TRUE(table->hasFocus());
    // A click on a row clears a search.
    findEdit->requestFocus();
    for (char c : std::string("obj9"))
        wgui::postChar(hostHwnd, c);
    wgui::pumpFor(30);
    ASSERT_FALSE(findEdit->getText().empty());
    Point p(80, table->getHeaderHeight() + table->getRowHeight() / 2 + 2);
    wgui::postMouse(hwnd(), WM_LBUTTONDOWN, p, MK_LBUTTON);
    wgui::postMouse(hwnd(), WM_LBUTTONUP, p, 0);
    wgui::pumpFor(30);
    EXPECT_TRUE(findEdit->getText().empty());
}

} // namespace
