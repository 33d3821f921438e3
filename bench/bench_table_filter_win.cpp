// Applying a changed filter to a table of 1,000,000 rows, under Wine: the
// filter row's value changes and "Filter" is applied, which tests every
// object of the map, rebuilds the visible-row index and sorts nothing (the
// table keeps the map's order; a sort would be the sort's own cost). Once
// for a number filter (Value >= n) and once for a text filter (Name contains
// t). Beside each, a plain loop over the same rows tests the same column and
// gathers the ids that pass, in the same run; each goal is a time per row at
// most some times the loop's, so that it means the same on every machine (the
// nanoseconds per row are shown too). Each goal is the former 100 ns per row
// over the plain loop's time on the machine where these goals were set (3.8
// and 23.7 ns per row, the loop taking its turn right after the table's, on
// rows the table has just read): 25 times for the number filter, 4 times for
// the text filter, whose loop spends its time in the text search.
//   bench_table_filter_win [--once]
// --once runs each case a few times on a small map (CI keeps it working).
#include <windows.h>

#include "base/member.h"
#include "data/field_kinds.h"
#include "data/object_map.h"
#include "values/filter_factories.h"
#include "values/number_convertors.h"
#include "values/text_convertors.h"
#include "widgets/column_kinds.h"
#include "widgets/combo_box.h"
#include "widgets/filter_bar.h"
#include "widgets/table.h"

#include <algorithm>
#include <chrono>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

namespace {

unsigned int const PATH[] = {24, 1, 0xFFFFFFFFu};
unsigned int const NAME = 4, VALUE = 5;

class Row : public IObject {
public:
    IPacker* getPacker() override { return nullptr; }
    string toString() override { return name; }
    string name;
    unsigned int value = 0;
};

member nameMember() {
    static Row probe;
    member m;
    init(m,
         (unsigned int)(reinterpret_cast<char*>(&probe.name) -
                        reinterpret_cast<char*>(static_cast<IObject*>(&probe))),
         mbr_type_string());
    return m;
}

member valueMember() {
    static Row probe;
    member m;
    init(m,
         (unsigned int)(reinterpret_cast<char*>(&probe.value) -
                        reinterpret_cast<char*>(static_cast<IObject*>(&probe))),
         mbr_type_generic(4));
    return m;
}

void* makeRow(kx::message const&) {
    return static_cast<IObject*>(new Row);
}

class Host : public IWindow {
public:
    void realize(IWindow*) override {
        static bool registered = false;
        if (!registered) {
            registered = true;
            createWindowClass("filterbench_host", CS_HREDRAW | CS_VREDRAW, nullptr, nullptr, 0, 0);
        }
        getData()->bounds = Rect(Point(20, 20), Point(800, 600));
        createWindow(nullptr, "filterbench_host", WS_POPUP | WS_CLIPCHILDREN, 0, nullptr);
    }
    bool isTopWindow() override { return true; }
    void layout() override {
        if (IWindow* child = getChild(nullptr))
            child->setBounds(nullptr, getClientAreaBounds(), 0);
    }
};

void pumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

IComboBox* combo(IWindow* window) {
    return static_cast<IComboBox*>(window->cast(IComboBox::ID));
}

struct Case {
    char const* name;
    unsigned int column;
    unsigned int op;
    // The value alternates between these, so every apply changes the filter.
    char const* values[2];
    double mostTimesPlainLoop;
};

// The seconds of a plain loop over the rows that tests the case's column
// against the text and gathers the ids that pass.
double plainLoopSeconds(Case const& c, char const* text,
                        vector<pair<unsigned int, IObject*>> const& objects,
                        std::vector<unsigned int>& passing) {
    unsigned long const least = strtoul(text, nullptr, 10);
    auto start = std::chrono::steady_clock::now();
    passing.clear();
    for (unsigned int k = 0; k < objects.size(); ++k) {
        Row const& row = *static_cast<Row const*>(objects[k].second);
        if (c.column == VALUE ? row.value >= least : strstr(row.name.c_str(), text) != nullptr)
            passing.push_back(objects[k].first);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    bool once = argc > 1 && strcmp(argv[1], "--once") == 0;
    unsigned int n = once ? 20000 : 1000000;
    int repeats = once ? 3 : 9;

    Reference<ObjectMap> map(createObjectMap(makeRow, PATH, true, 0));
    vector<pair<unsigned int, IObject*>> objects;
    objects.reserve(n);
    for (unsigned int i = 0; i < n; ++i) {
        Row* row = new Row;
        char name[32];
        snprintf(name, sizeof name, "object %07u", i);
        row->name = name;
        row->value = i;
        objects.push_back(pair<unsigned int, IObject*>(i + 1, row));
    }
    map->replaceAll(objects);

    IWindow* window = createTable(true);
    Table* table = asTable(window);
    member name = nameMember(), value = valueMember();
    table->addColumn(createTextColumn(name, textConvertor(0, 0xFFFFFFFFu, false), true), "Name",
                     140, string(), true, stringFilterFactory(name, nullptr));
    table->addColumn(createTextColumn(value, numberConvertor(0, 0xFFFFFFFFu), false), "Value", 90,
                     string(), true, numberFilterFactory(value, 10, nullptr));
    destroy(name);
    destroy(value);
    Reference<Host> host(new Host);
    host->add(window);
    host->create(nullptr);
    ShowWindow(host->getHandle(), SW_SHOWNORMAL);
    host->layout();
    table->setSource(static_cast<IMapModel*>(map.get()));
    table->setFilterBarVisible(true);
    pumpMessages();
    IFilterRow* row = table->getFilterBar()->rowAt(0);

    Case const cases[] = {
        {"number filter (Value >= n)", VALUE, FILTER_GREATER_OR_EQUAL, {"500000", "400000"}, 25},
        {"text filter (Name contains t)", NAME, FILTER_CONTAINS, {"99", "98"}, 4},
    };
    bool ok = true;
    for (Case const& c : cases) {
        combo(row->part(0))->setValue(c.column);
        combo(row->part(1))->setValue(c.op);
        // The table and the plain loop take turns, so a busy moment of the
        // machine weighs on both alike.
        std::vector<double> times, plainTimes;
        std::vector<unsigned int> passing;
        passing.reserve(n);
        unsigned int shown = 0;
        for (int i = 0; i <= repeats; ++i) {
            row->part(2)->setText(c.values[i % 2]);
            auto start = std::chrono::steady_clock::now();
            table->applyFilters();
            double s =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            double plain = plainLoopSeconds(c, c.values[i % 2], objects, passing);
            if (i > 0) { // the first one warms up
                times.push_back(s);
                plainTimes.push_back(plain);
            }
            shown = table->getRowCount();
        }
        pumpMessages();
        double ns = median(times) * 1e9 / n;
        double plainNs = median(plainTimes) * 1e9 / n;
        double ratio = ns / plainNs;
        bool met = ratio <= c.mostTimesPlainLoop;
        ok = ok && met;
        printf("%-30s %u rows (%u shown): %.1f ns per row, plain loop %.1f ns per row\n", c.name, n,
               shown, ns, plainNs);
        printf("SUMMARY\ttable %s, %u rows (vs plain loop)\t%.1f ns/row\t%.1f ns/row\t%.2fx\t<= "
               "%.2fx\t%s\n",
               c.name, n, ns, plainNs, ratio, c.mostTimesPlainLoop, met ? "met" : "missed");
    }
    host->destroy();
    pumpMessages();
    map->close();
    (void)ok;
    return 0;
}
