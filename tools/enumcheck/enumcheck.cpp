// enumcheck: a console program that logs in to a device and drives the
// descriptor generator's value lists against it, printing what they offer,
// for end-to-end tests of the query list (asked when its fields change,
// unchanged by a refusal) and of the lists of a device table's objects
// (whole and filtered, following the table).
//
//   enumcheck --case query_list|dynamic_list [--port N] HOST USER PASSWORD
//
// Exit code 0 when the case ran to its end, 1 otherwise.
#include <winsock2.h>
#include <windows.h>

#include "app/startup.h"
#include "base/stream.h"
#include "data/login_info.h"
#include "data/object_map.h"
#include "views/view_base.h"
#include "gen/ctype.h"
#include "gen/enum_holder.h"
#include "gen/jsparser.h"
#include "gen/predicate.h"
#include "link/connection.h"
#include "link/handler.h"
#include "link/looper.h"
#include "objwin/object_pane.h"
#include "uik/app.h"
#include "uik/timer.h"

#include "common/check_runner.h"
#include "common/row_record.h"

#include <map>
#include <memory>
#include <string>

namespace {

unsigned int const WATCHDOG_MS = 60000;
unsigned int const REFUSAL_WAIT_MS = 1000;
// The simulated device's interfaces table and where it grows.
unsigned int const LIST_TABLE[] = {32, 1, 0xFFFFFFFFu};
unsigned int const LIST_GROW[] = {32, 0, 0xFFFFFFFFu};
unsigned int const LIST_GROW_COMMAND = 0x22;
unsigned int const NONE = 0xFFFFFFFFu;

char const QUERY_LIST[] = "{type:'queryenum',path:[31,1],cmd:33,valuesid:'U20',bvaluesid:'U21',"
                          "params:[{id:'u10',name:'a'},{id:'u11',name:'b'}]}";
char const DYNAMIC_LIST[] = "{type:'dynamic',path:[32,1]}";

// --- a form of one object with two number fields ---

class NumberField : public ASlot {
public:
    explicit NumberField(char const* name) { setName(name); }
    void realize(SlotMaster* master) override { master->allocate(this, 4, false, false); }
    member getMbr() override {
        member m;
        init(m, offset(), mbr_type_generic(4));
        return m;
    }
};

// A field's view: its number, its listeners told when it is set.
class NumberView : public ViewBase {
public:
    NumberView() : ViewBase("number") {}
    void* value() override { return &number; }
    IWindow* createWidget(IWindow*) override { return nullptr; }
    void reload() override {}
    void save() override {}
    void explainError(string&, string&) override {}
    void set(unsigned int v) {
        number = v;
        notifyValueChanged();
    }
    unsigned int number = NONE;
};

class Form : public IObjectPane {
public:
    IView* lookupView(char const* slotName, void*) override {
        auto it = views.find(slotName);
        return it == views.end() ? nullptr : it->second.get();
    }
    std::map<std::string, Reference<NumberView>> views;
};

// The models of the case, dropped when it ends.
std::unique_ptr<CType> g_type;
Reference<IObject> g_object;
Reference<Form> g_form;
std::unique_ptr<CEnum> g_holder;
std::unique_ptr<CEnum> g_filtered;
Reference<IEnum> g_list;
Reference<ObjectMap> g_map;
Reference<EventListener> g_listListener;

void cleanUp() {
    if (g_list && g_listListener)
        g_list->getChangeSource()->remove(g_listListener);
    g_list = nullptr;
    g_holder.reset();
    g_filtered.reset();
    g_object = nullptr;
    g_form = nullptr;
    g_type.reset();
    if (g_map)
        g_map->close();
    g_map = nullptr;
}

CEnum* holderFrom(char const* text) {
    JSParser parser;
    std::string fed = std::string(text) + " ";
    if (parser.feed(fed.data(), static_cast<unsigned>(fed.size())) <= 0 || !parser.result())
        return nullptr;
    return enumFromNode(parser.result());
}

// The offered values, then the flagged ones.
string describe(IEnum* list, bool withNames) {
    vector<unsigned int> values;
    list->getValues(values);
    if (values.empty())
        return "(empty)";
    string text, flagged;
    for (unsigned int i = 0; i < values.size(); ++i) {
        string name;
        text += (i ? " " : "") + toString(values[i]);
        if (withNames && list->getName(values[i], &name))
            text += ":" + name;
        if (list->getStyle(values[i]))
            flagged += " " + toString(values[i]);
    }
    return flagged.empty() ? text : text + ", flagged" + flagged;
}

void watch(IEnum* list, void (*onChange)(IBase*)) {
    g_list = list;
    g_listListener = new Call(onChange);
    list->getChangeSource()->add(g_listListener);
}

// --- query_list: asked when all fields are set and one changed ---

int g_queryReplies = 0;

NumberView* view(char const* name) {
    return g_form->views[name].get();
}

void afterRefusal(IBase*) {
    if (checkFinished())
        return;
    logStream << "query list after the refusal: " << describe(g_list, false) << endl;
    view("a")->set(5);
}

void onQueryList(IBase*) {
    if (checkFinished())
        return;
    ++g_queryReplies;
    logStream << "query list: " << describe(g_list, false) << endl;
    if (g_queryReplies == 2) {
        finishCheck(0, "query list done");
        return;
    }
    // The same value again asks nothing; a refused value changes nothing.
    view("b")->set(2);
    view("a")->set(13);
    addTimer(REFUSAL_WAIT_MS, new Call(afterRefusal), nullptr, false);
}

void startQueryList() {
    g_type.reset(ctype());
    g_type->add(*new NumberField("a")).add(*new NumberField("b"));
    g_type->realize();
    g_object = g_type->create();
    g_form = new Form;
    g_form->views["a"] = new NumberView;
    g_form->views["b"] = new NumberView;
    g_holder.reset(holderFrom(QUERY_LIST));
    if (!g_holder) {
        finishCheck(1, "failed: the query list was not read");
        return;
    }
    watch(g_holder->getEnum(g_object.get(), g_form.get()), onQueryList);
    logStream << "query list before any value: " << describe(g_list, false) << endl;
    view("a")->set(1);
    logStream << "query list with a set: " << describe(g_list, false) << endl;
    view("b")->set(2);
}

// --- dynamic_list: a table's objects, whole and filtered, following it ---

class NamedEther2 : public Predicate {
public:
    NamedEther2() : Predicate(PRED_OBJECT) {}
    bool test(void const* value) override {
        return value && row(static_cast<IObject*>(const_cast<void*>(value)))->name == "ether2";
    }
};

bool g_grown = false;

void onGrown(IBase* event) {
    if (isError(asMessageEvent(event)->getMessage(), nullptr, nullptr))
        finishCheck(1, "failed: the table did not grow");
}

void onDynamicList(IBase*) {
    if (checkFinished())
        return;
    vector<unsigned int> values;
    g_list->getValues(values);
    if (values.size() == 3 && !g_grown) {
        g_grown = true;
        logStream << "dynamic list: " << describe(g_list, true) << endl;
        logStream << "filtered list: " << describe(g_filtered->getEnum(), true) << endl;
        kx::message grow;
        getGlobalHandler()->request(LIST_GROW_COMMAND, LIST_GROW, grow, new Call(onGrown), 0);
    } else if (values.size() == 4) {
        finishCheck(0, "dynamic list follows: " + describe(g_list, true));
    }
}

void startDynamicList() {
    g_map = createObjectMap(makeRow, LIST_TABLE, false, 0);
    g_holder.reset(holderFrom(DYNAMIC_LIST));
    g_filtered.reset(cenum(mapfilter{LIST_TABLE, new NamedEther2}));
    IEnum* list = g_holder ? g_holder->getEnum() : nullptr;
    if (!list) {
        finishCheck(1, "failed: no list of the table");
        return;
    }
    watch(list, onDynamicList);
}

// --- the session ---

CheckCase const CASES[] = {
    {"query_list", startQueryList},
    {"dynamic_list", startDynamicList},
};

} // namespace

int main(int argc, char** argv) {
    CheckProgram program = {};
    program.usage = "usage: enumcheck --case query_list|dynamic_list [--port N] HOST USER PASSWORD";
    program.cases = CASES;
    program.caseCount = sizeof CASES / sizeof CASES[0];
    program.watchdogMs = WATCHDOG_MS;
    program.cleanUp = cleanUp;
    return runChecks(argc, argv, program);
}
