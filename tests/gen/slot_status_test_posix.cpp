// The status and status-bar slots over fake panes: the status object each
// record gets (polled or read once, joined by id from the GETALL map), the
// status type's fields in forms and columns in tables, the status line's
// texts and widths, and the faults that leave a status bar out.
#include "data/model_test_util.h"

#include "data/object.h"
#include "data/object_map.h"
#include "values/convertor.h"
#include "values/number_convertors.h"
#include "views/view.h"
#include "gen/container_item.h"
#include "gen/container_map.h"
#include "gen/ctype.h"
#include "gen/field_factory.h"
#include "gen/jsnode.h"
#include "gen/slot_convertor.h"
#include "gen/slot_factory.h"
#include "gen/slot_status.h"
#include "gen/views.h"
#include "log_capture.h"
#include "model_helpers.h"
#include "objwin/quiet_table_pane.h"
#include "objwin/object_pane.h"
#include "objwin/object_window.h"
#include "objwin/table_pane.h"
#include "widgets/table_column.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A u32 shown as an integer in 6 characters.
class SixSlot : public ATextSlot {
public:
    SixSlot(char const* name, char const* postfix) {
        setName(name);
        setPostfix(postfix);
    }
    void realize(SlotMaster* master) override { master->allocate(this, 4, false, false); }
    member getMbr() override { return memberOf(this, 4); }
    IConvertor* createConvertor() override { return integerConvertor(0, 1000, -1, 0); }
    unsigned int getFieldWidth() override { return 6; }
    bool needsId() override { return false; }
};

// Records the form's calls as lines: "view <name>", "holder <command>",
// "set <object>" (the object's id, "new" for one without).
class RecordingPane : public IObjectPane {
public:
    ~RecordingPane() override {
        for (IView* view : views)
            view->release();
    }
    IView* lookupView(char const*, void*) override { return nullptr; }
    void addView(char const* name, IView* view, string const&) override {
        view->addRef();
        views.push_back(view);
        calls.push_back(std::string("view ") + (name ? name : ""));
    }
    IObject* setObject(IObject* object) override {
        calls.push_back("set " + idText(object));
        IObject* previous = current;
        current = object;
        return previous;
    }
    IObject* addHolder(IObject* object, unsigned int const* path, unsigned int command) override {
        calls.push_back("holder " + std::to_string(command) + " " + idText(object));
        heldPath = path;
        IObject* previous = current;
        current = object;
        return previous;
    }
    static std::string idText(IObject* object) {
        if (!object)
            return "none";
        return object->hasID() ? std::to_string(object->getID()) : "new";
    }
    std::vector<std::string> calls;
    std::vector<IView*> views;
    IObject* current = nullptr;
    unsigned int const* heldPath = nullptr;
};

// A window with a status line whose fields record their text and width.
class StatusWindow : public ObjectWindow {
public:
    StatusWindow() : ObjectWindow(new RecordingPane()) {}
    void* cast(unsigned int id) override {
        return id == ObjectWindow::ID || id == IObjectPane::ID ? this : nullptr;
    }
    void addStatusField(void* field, IConvertor* convertor, bool optional, int width) override {
        Reference<IConvertor> hold(convertor);
        std::string text = convertor->toString(field).c_str();
        fields.push_back({text, optional, width});
    }
    void press(unsigned int) override {}
    struct Field {
        std::string text;
        bool optional;
        int width;
    };
    std::vector<Field> fields;
};

// Records joins, columns and status fields.
class RecordingTable : public QuietTablePane {
public:
    ~RecordingTable() override {
        for (IColumn* column : columns)
            column->release();
    }
    void addColumn(IColumn* column, string const& title, unsigned int, string const&, bool,
                   IFilterFactory*) override {
        column->addRef();
        columns.push_back(column);
        columnSources.push_back(sources.empty() ? nullptr : sources.back());
        calls.push_back(std::string("column ") + title.c_str());
    }
    void addSource(IBase* source) override {
        sources.push_back(source ? static_cast<IMapModel*>(source->cast(MAP_MODEL_ID)) : nullptr);
        calls.push_back(source ? "join" : "unjoin");
    }
    void addStatusField(IObject* object, member const& m, IConvertor* convertor, bool,
                        unsigned int width) override {
        // Not kept, so no reference taken: the caller frees what it made
        // (the leak checker fails the run otherwise).
        std::string text = convertor->toString(CType::recordOf(object) + m.offset).c_str();
        calls.push_back("status " + text + " " + std::to_string(width));
    }

    std::vector<std::string> calls;
    std::vector<IColumn*> columns;
    // The joined source each column reads; null: the table's own rows.
    std::vector<IMapModel*> columnSources;
    std::vector<IMapModel*> sources;
};

// A type at the path 0x30,1 holding the slots of the descriptor list; one
// object.
struct StatusForm {
    explicit StatusForm(std::string const& list) : type(ctype()) {
        unsigned int* path = static_cast<unsigned int*>(malloc(3 * sizeof(unsigned int)));
        path[0] = 0x30;
        path[1] = 1;
        path[2] = PATH_END;
        type->setPath(path);
        Parsed parsed(list);
        readIntoType(parsed.node, *type);
    }
    ~StatusForm() {
        for (IObject* object : objects)
            object->release();
        type->release();
        delete type;
    }
    IObject* object(unsigned int id = NO_OBJECT_ID) {
        if (!type->realized()) {
            EXPECT_TRUE(type->realize());
        }
        IObject* made = type->create();
        made->addRef();
        made->setID(id);
        objects.push_back(made);
        return made;
    }
    template <class S> S* slot(char const* name) { return static_cast<S*>(type->slot(name)); }
    CType* type;
    std::vector<IObject*> objects;
};

std::vector<unsigned int> pathOf(unsigned int const* path) {
    std::vector<unsigned int> hops;
    for (; path && *path != PATH_END; ++path)
        hops.push_back(*path);
    return hops;
}

char const STATUS_FIELDS[] = "c:[{type:'number', name:'Load', id:'u1'}, "
                             "{type:'number', name:'Temp', id:'u2'}]";

TEST(StatusSlot, PathDefaultsToTheEnclosingContainers) {
    StatusForm form(std::string("[{type:'status', name:'Own', path:[0x40,2], ") + STATUS_FIELDS +
                    "}, {type:'status', name:'Inherited', " + STATUS_FIELDS + "}]");
    form.object();
    EXPECT_EQ(pathOf(form.slot<SStatus>("Own")->devicePath()),
              (std::vector<unsigned int>{0x40, 2}));
    SStatus* inherited = form.slot<SStatus>("Inherited");
    EXPECT_EQ(pathOf(inherited->devicePath()), (std::vector<unsigned int>{0x30, 1}));
    EXPECT_EQ(inherited->command(), STATUS_POLL_COMMAND);
    EXPECT_EQ(inherited->getAllCommand(), STATUS_NO_COMMAND);
    EXPECT_EQ(inherited->refreshInterval(), 2000u);
    EXPECT_NE(inherited->lookupSlot("Temp"), nullptr);
}

TEST(StatusSlot, FormShowsTheStatusObjectPolledOrReadOnce) {
    struct Case {
        char const* keys;
        std::vector<std::string> calls;
    } const cases[] = {
        {"", {"holder 16646160 new", "view Load", "view Temp", "set none"}},
        {"cmd:7, ", {"holder 7 new", "view Load", "view Temp", "set none"}},
        {"autorefresh:0, ", {"set new", "view Load", "view Temp", "set none"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.keys);
        StatusForm form(std::string("[{type:'status', name:'S', ") + c.keys + STATUS_FIELDS + "}]");
        IObject* object = form.object();
        Reference<RecordingPane> pane(new RecordingPane());
        form.type->addViews(pane.get(), object, false);
        EXPECT_EQ(pane->calls, c.calls);
        // The same status object stays with the record.
        void* record = CType::recordOf(object);
        SStatus* status = form.slot<SStatus>("S");
        EXPECT_EQ(status->remap(record), status->remap(record));
        if (c.calls[0].rfind("holder", 0) == 0) {
            EXPECT_EQ(pathOf(pane->heldPath), (std::vector<unsigned int>{0x30, 1}));
        }
    }
}

TEST(StatusSlot, TableJoinsTheStatusObjectsById) {
    StatusForm form(std::string("[{type:'number', name:'Port', id:'u9'}, "
                                "{type:'status', name:'S', cmdgetall:0xFE0011, ") +
                    STATUS_FIELDS + "}]");
    IObject* row5 = form.object(5);
    SStatus* status = form.slot<SStatus>("S");

    RecordingTable table;
    form.type->addColumns(&table);
    EXPECT_EQ(table.calls, (std::vector<std::string>{"column Port", "join", "column Load",
                                                     "column Temp", "unjoin"}));
    ObjectMap* map = status->startedMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(table.sources[0], static_cast<IMapModel*>(map));

    // A row's status object is the map's object of the row's id; a row the
    // map has no object for shows empty cells.
    IObject* joined = reinterpret_cast<IObject*>(status->remap(CType::recordOf(row5)));
    EXPECT_EQ(joined->getID(), 5u);
    EXPECT_EQ(map->find(5), joined);
    EXPECT_EQ(map->find(6), nullptr);
    IColumn* load = table.columns[1];
    IObject* unknown = form.object(6);
    EXPECT_EQ(load->toString(map->find(unknown->getID())), string());
    EXPECT_FALSE(load->hasValue(map->find(unknown->getID())));
    // An object without an id gets a status object of its own.
    IObject* fresh = reinterpret_cast<IObject*>(status->remap(CType::recordOf(form.object())));
    EXPECT_FALSE(fresh->hasID());
}

class StatusOverDevice : public maptest::MapTest {};

// The status objects' type is a read-only table container whose model is
// the map the table joins; a status read once asks the device for the
// row's object alone, once.
TEST_F(StatusOverDevice, ReadOnceStatusFetchesTheRowsObjectAlone) {
    Reference<maptest::TableHandler> device(new maptest::TableHandler(9));
    kx::message five;
    five.setU32(kx::u32_id(1), 35);
    five.setU32(kx::u32_id(2), 60);
    device->setObject(5, five);
    StatusForm form(std::string("[{type:'status', name:'S', path:[0,9], cmdgetall:0xfe0004, "
                                "autorefresh:0, ") +
                    STATUS_FIELDS + "}]");
    IObject* row = form.object(5);
    SStatus* status = form.slot<SStatus>("S");
    CMap* type = status->statusType();
    EXPECT_TRUE(type->isReadOnly());
    EXPECT_EQ(status->startedMap(), type->getModel());

    void* record = status->remap(CType::recordOf(row));
    settle();
    std::vector<kx::message> gets;
    for (kx::message const& r : device->requests)
        if (r.getU32(kx::SYS_CMD, 0) == kx::CMD_GETOBJ)
            gets.push_back(r);
    ASSERT_EQ(gets.size(), 1u);
    EXPECT_EQ(gets[0].getU32(kx::STD_ID, 0), 5u);
    EXPECT_EQ(*static_cast<unsigned int*>(status->lookupSlot("Load")->valueIn(record)), 35u);
    EXPECT_EQ(*static_cast<unsigned int*>(status->lookupSlot("Temp")->valueIn(record)), 60u);
    // The record keeps its status object: no second read.
    EXPECT_EQ(status->remap(CType::recordOf(row)), record);
    settle();
    EXPECT_EQ(device->count(kx::CMD_GETOBJ), 1u);
}

// A status among a status type's fields joins its own map and then hands
// the table back to the enclosing status's map: the enclosing type's later
// columns read its status objects, never the table's rows, whose records
// are shorter.
TEST(StatusSlot, NestedStatusHandsTheTableBackToTheEnclosingMap) {
    StatusForm form(
        "[{type:'number', name:'Port', id:'u9'}, "
        "{type:'status', name:'S', cmdgetall:0xFE0011, c:["
        " {type:'number', name:'Load', id:'u1'},"
        " {type:'status', name:'Inner', cmdgetall:0xFE0012,"
        "  c:[{type:'number', name:'Deep', id:'u3'}]},"
        " {type:'number', name:'T1', id:'u4'}, {type:'number', name:'T2', id:'u5'},"
        " {type:'number', name:'T3', id:'u6'}, {type:'number', name:'Temp', id:'u2'}]}]");
    IObject* row = form.object(5);
    SStatus* outer = form.slot<SStatus>("S");
    SStatus* inner = static_cast<SStatus*>(outer->lookupSlot("Inner"));
    ASSERT_NE(inner, nullptr);

    RecordingTable table;
    form.type->addColumns(&table);
    EXPECT_EQ(table.calls, (std::vector<std::string>{
                               "column Port", "join", "column Load", "join", "column Deep", "join",
                               "column T1", "column T2", "column T3", "column Temp", "unjoin"}));
    IMapModel* outerMap = outer->startedMap();
    IMapModel* innerMap = inner->startedMap();
    ASSERT_NE(innerMap, nullptr);
    EXPECT_EQ(table.sources, (std::vector<IMapModel*>{outerMap, innerMap, outerMap, nullptr}));

    // Each column shows the value of the object its source has for the row.
    void* status = outer->remap(CType::recordOf(row));
    *static_cast<unsigned int*>(outer->lookupSlot("Temp")->valueIn(status)) = 77;
    *static_cast<unsigned int*>(inner->lookupSlot("Deep")->valueIn(inner->remap(status))) = 33;
    ASSERT_EQ(table.columns.size(), table.columnSources.size());
    IColumn* deep = table.columns[2];
    IColumn* temp = table.columns.back();
    EXPECT_EQ(table.columnSources[2], innerMap);
    EXPECT_EQ(table.columnSources.back(), outerMap);
    EXPECT_EQ(deep->toString(innerMap->find(5)), string("33"));
    EXPECT_EQ(temp->toString(outerMap->find(5)), string("77"));
}

// A status joined to a table gives it the status objects' columns only: a
// field whose table part acts on the table's own rows (a row filter, a
// command on the selected rows) would read the rows with the status type's
// layout, so it refuses the container. Without GETALL nothing is joined.
TEST(StatusSlot, JoinedStatusRefusesFieldsThatActOnTheTablesRows) {
    struct Case {
        char const* keys;
        char const* field;
        bool realizes;
    } const cases[] = {
        {"cmdgetall:0xFE0011, ", "{type:'filter', name:'F', filteron:'Load'}", false},
        {"cmdgetall:0xFE0011, ", "{type:'doit', name:'F', cmd:1}", false},
        {"cmdgetall:0xFE0011, ", "{type:'group', name:'G', c:[{type:'doit', name:'F', cmd:1}]}",
         false},
        {"", "{type:'filter', name:'F', filteron:'Load'}", true},
        {"cmdgetall:0xFE0011, ", "{type:'number', name:'F', id:'u5'}", true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.field);
        LogCapture log;
        StatusForm form(std::string("[{type:'number', name:'Port', id:'u9'}, {type:'status', "
                                    "name:'S', ") +
                        c.keys + "c:[{type:'number', name:'Load', id:'u1'}, " + c.field + "]}]");
        EXPECT_EQ(form.type->realize(), c.realizes);
        EXPECT_EQ(log.contains("status <S>: <F> acts on the table's rows"), !c.realizes)
            << log.text();
    }
}

TEST(StatusSlot, WithoutGetAllThereAreNoColumns) {
    StatusForm form(std::string("[{type:'status', name:'S', ") + STATUS_FIELDS + "}]");
    form.object();
    RecordingTable table;
    form.type->addColumns(&table);
    EXPECT_TRUE(table.calls.empty());
}

TEST(StatusBarSlot, FieldTextsAndWidths) {
    struct Case {
        char const* name;
        char const* postfix;
        bool withoutTitle;
        char const* text;
        int width;
    } const cases[] = {
        {"rx", "bps", false, "rx: 42 bps", 6 + 3 + 4},
        {"rx", "%", false, "rx: 42%", 6 + 3 + 1},
        {"rx", nullptr, false, "rx: 42", 6 + 3},
        {"rx", "bps", true, "42 bps", 6 + 4},
        {nullptr, nullptr, false, "42", 6},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        StatusForm form("[]");
        SStatusBar* bar = sstatusBar();
        SixSlot* field = new SixSlot(c.name, c.postfix);
        bar->add(*field);
        if (c.withoutTitle) {
            Parsed keys("{withouttitle:1}");
            bar->setup(keys.node);
        }
        form.type->add(*bar);
        IObject* object = form.object();
        EXPECT_TRUE(field->isReadOnly());
        EXPECT_STREQ(bar->name(), "statusbar");
        *static_cast<unsigned int*>(field->valueIn(CType::recordOf(object))) = 42;
        Reference<StatusWindow> window(new StatusWindow());
        form.type->addViews(window.get(), object, false);
        ASSERT_EQ(window->fields.size(), 1u);
        EXPECT_EQ(window->fields[0].text, c.text);
        EXPECT_EQ(window->fields[0].width, c.width);
    }
}

TEST(StatusBarSlot, TheFormWindowFreesTheFieldsItIsGiven) {
    // A titled, postfixed field hands the window convertors of its own:
    // left unfreed, the leak checker fails the run.
    StatusForm form("[{type:'statusbar', c:[{type:'number', name:'rx', id:'u1', "
                    "postfix:'bps'}]}]");
    IObject* object = form.object();
    Reference<ObjectWindow> window(fieldObjectWindow(object, 0, false, false));
    form.type->addViews(window.get(), object, false);
    EXPECT_NE(standInOf(window.get()), nullptr);
}

TEST(StatusBarSlot, LeftOutOfAFormWithoutStatusLine) {
    StatusForm form("[{type:'statusbar', c:[{type:'number', name:'rx', id:'u1'}]}]");
    IObject* object = form.object();
    LogCapture log;
    Reference<RecordingPane> pane(new RecordingPane());
    form.type->addViews(pane.get(), object, false);
    EXPECT_TRUE(pane->calls.empty());
    EXPECT_TRUE(log.contains("ASSERT in "));
}

TEST(StatusBarSlot, TablesShowOwnFieldsAsColumnsAndItemFieldsInTheStatusBar) {
    {
        StatusForm form("[{type:'statusbar', c:[{type:'number', name:'rx', id:'u1'},"
                        " {type:'number', name:'tx', id:'u2'}]}]");
        form.object();
        RecordingTable table;
        form.type->addColumns(&table);
        EXPECT_EQ(table.calls, (std::vector<std::string>{"column rx", "column tx"}));
    }
    {
        // An item of its own: its fields go to the table's status bar (a
        // number's 5 characters, "rx: " and 2, the postfix's 3) and the form
        // shows none of them.
        StatusForm form("[{type:'statusbar', path:[0x50,1], cmd:3, autorefresh:1000,"
                        " c:[{type:'number', name:'rx', id:'u1', postfix:'bps'}]}]");
        IObject* object = form.object();
        RecordingTable table;
        form.type->addColumns(&table);
        EXPECT_EQ(table.calls, (std::vector<std::string>{"status rx: 0bps 14"}));
        SStatusBar* bar = form.slot<SStatusBar>("statusbar");
        ASSERT_NE(bar, nullptr);
        EXPECT_NE(bar->getHolder(), nullptr);
        Reference<StatusWindow> window(new StatusWindow());
        form.type->addViews(window.get(), object, false);
        EXPECT_TRUE(window->fields.empty());
    }
}

// The bar's own object is an item container's, marked as a status bar's:
// its holder reads with the item's get command, or the holder's own when
// "cmd" is not given, and the table's status bar shows what it read.
TEST_F(StatusOverDevice, StatusBarItemReadsItsObjectWithItsCommand) {
    struct Case {
        char const* keys;
        unsigned int command;
    } const cases[] = {
        {"cmd:3, ", 3},
        {"", kx::CMD_GET},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.keys);
        Reference<modeltest::ScriptedDevice> device(new modeltest::ScriptedDevice(9));
        device->script[c.command] = [](kx::message const&) {
            kx::message m;
            m.setU32(kx::u32_id(1), 77);
            return m;
        };
        StatusForm form(std::string("[{type:'statusbar', path:[0,9], ") + c.keys +
                        "c:[{type:'number', name:'rx', id:'u1'}]}]");
        form.object();
        SStatusBar* bar = form.slot<SStatusBar>("statusbar");
        ASSERT_NE(bar, nullptr);
        CItem* item = bar->statusItem();
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->started());
        EXPECT_EQ(item->slot("rx"), bar->fields()[0]);
        RecordingTable first;
        form.type->addColumns(&first);
        settle();
        EXPECT_EQ(device->of(c.command).size(), 1u);
        RecordingTable second;
        form.type->addColumns(&second);
        EXPECT_EQ(second.calls, (std::vector<std::string>{"status rx: 77 11"}));
    }
}

TEST(StatusBarSlot, CopiesBetweenSlotsLeaveTheRecordWhole) {
    // The bar holds no value: a copy into it must not write through its
    // first field's convertor at its own (empty) place, the object's header.
    StatusForm form(
        "[{type:'number', name:'n', id:'u2'}, {type:'statusbar', c:[{type:'number'}]}]");
    IObject* from = form.object();
    IObject* to = form.object();
    *static_cast<unsigned int*>(form.type->slot("n")->valueIn(CType::recordOf(from))) = 7;
    SStatusBar* bar = form.slot<SStatusBar>("statusbar");
    EXPECT_EQ(bar->getConvertor(), nullptr);
    EXPECT_NE(bar->fieldConvertor(), nullptr);
    Reference<SlotConvertor> copier(slotConvertor());
    copier->convert(form.type->slot("n"), CType::recordOf(from), bar, CType::recordOf(to));
    EXPECT_FALSE(to->hasID());
}

} // namespace
