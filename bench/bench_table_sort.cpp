// The table's row order at scale, without a window: sorting 1,000,000 rows
// of a map model by a number column and by a text column with the table's
// merge sort, against std::sort of the same rows with the same comparison
// (goal: at most 2 times); and live updates to a sorted table (an add, a
// change that moves the row, a remove) at 10k, 100k and 1M rows, whose cost
// per event must grow like log n, never a re-sort. At 1M rows the events are
// bound by memory latency, so the wall-time goal is 1M under 3.5 times 10k;
// their instructions, counted by tools/livecount/run.sh, must grow at most
// 1.5 times.
//   bench_table_sort [--once] [--live]
// --once runs small sizes once (CI keeps it working); --live runs the live
// updates only (for profiling them). For a cache simulator, EVENTS=N sets the
// events per run, LIVE_RUNS=N the runs (3) and LIVE_SIZE=N runs one size
// only; the timed events are in runEvents, e.g.
//   LIVE_SIZE=1000000 EVENTS=5000 LIVE_RUNS=1 valgrind --tool=callgrind
//       --cache-sim=yes --toggle-collect='*runEvents*' bench_table_sort --live
#include "data/object.h"
#include "data/object_map.h"
#include "widgets/table_placement.h"
#include "widgets/table_selection.h"

#include <algorithm>
#include <chrono>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

namespace {

class Row : public IObject {
public:
    IPacker* getPacker() override { return nullptr; }
    unsigned int key = 0;
    unsigned int value = 0;
    string name;
};

// Rows by key (keys 1..n in order), with room for added ones.
class Rows : public IMapModel {
public:
    IObject* find(unsigned int key) override {
        return key - 1 < rows.size() ? rows[key - 1] : nullptr;
    }
    unsigned int getID(IObject* o) override { return static_cast<Row*>(o)->key; }
    unsigned int nextID(IObject* o) override { return getID(o) + 1; }
    unsigned int getParentID(IObject*) override { return 0; }
    unsigned int getIndex(IObject* o) override { return getID(o); }
    unsigned int getTotal() override { return (unsigned int)rows.size(); }
    MapIterator* createIterator() override { return new Iterator(this); }
    string getStatus(bool*) override { return string(); }
    void reload() override {}
    void getRowLook(IObject*, RowLook&) override {}
    string getFieldText(IObject*) override { return string(); }
    void getFieldItems(IObject*, vector<string>&) override {}
    void addListener(EventListener*) override {}
    void removeListener(EventListener*) override {}
    void setFilters(vector<IBase*> const&) override {}
    ~Rows() override {
        for (Row* r : rows)
            if (r)
                r->release();
    }

    std::vector<Row*> rows;

private:
    class Iterator : public MapIterator {
    public:
        explicit Iterator(Rows* rows) : m_rows(rows) {}
        IObject* next() override {
            while (m_at < m_rows->rows.size())
                if (Row* r = m_rows->rows[m_at++])
                    return r;
            return nullptr;
        }
        void reset() override { m_at = 0; }

    private:
        Rows* m_rows;
        size_t m_at = 0;
    };
};

unsigned long long g_comparisons = 0;

// The comparisons of a number and a text column (the widget columns need a
// drawing context, which the native build has not).
class FieldColumn : public IColumn {
public:
    explicit FieldColumn(bool text) : m_text(text) {}
    int paint(IDC*, IObject*, Rect const&, Color, string const&, bool) override { return 0; }
    IWindow* getTooltip(IBase*, IDC*, IObject*, Point const&, Rect const&) override {
        return nullptr;
    }
    bool isTailField() override { return true; }
    bool hasValue(IObject*) override { return true; }
    string toString(IObject*) override { return string(); }
    bool less(IObject* a, IObject* b) override {
        ++g_comparisons;
        Row* x = static_cast<Row*>(a);
        Row* y = static_cast<Row*>(b);
        if (!m_text)
            return x->value < y->value;
        return strcmp(x->name.c_str(), y->name.c_str()) < 0;
    }
    // The number column keeps its value beside the rows, as the number
    // columns of the program do.
    bool orderKey(IObject* row, unsigned long long* key) override {
        *key = static_cast<Row*>(row)->value;
        return !m_text;
    }
    Notifier* getNotifier(IObject*) override { return nullptr; }
    unsigned int getCategory(IObject*) override { return NO_ROW_CATEGORY; }
    string getCategoryName(IObject*) override { return string(); }
    IFont* getFont(IObject*) override { return nullptr; }

private:
    bool m_text;
};

ColumnEntry* numberColumn() {
    return new ColumnEntry(0, new FieldColumn(false), "n", 60, string(), true, nullptr);
}

ColumnEntry* textColumn() {
    return new ColumnEntry(0, new FieldColumn(true), "t", 60, string(), true, nullptr);
}

unsigned int g_seed = 12345;
unsigned int nextRandom() {
    g_seed = g_seed * 1103515245u + 12345u;
    return g_seed >> 8;
}

Row* makeRow(unsigned int key) {
    Row* row = new Row;
    row->addRef();
    row->key = key;
    row->value = nextRandom() % 1000000;
    char text[32];
    snprintf(text, sizeof text, "port-%u-%u", nextRandom() % 5000, nextRandom() % 100);
    row->name = text;
    return row;
}

Rows* makeRows(unsigned int count) {
    Rows* rows = new Rows;
    rows->rows.reserve(count + 64);
    for (unsigned int key = 1; key <= count; ++key)
        rows->rows.push_back(makeRow(key));
    return rows;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void summary(char const* name, char const* unit, double ours, double reference, double ratio,
             char const* goal, bool met) {
    printf("SUMMARY\t%s\t%.1f %s\t%.1f %s\t%.2fx\t%s\t%s\n", name, ours, unit, reference, unit,
           ratio, goal, met ? "met" : "missed");
}

// The merge sort and std::sort over the same entries by the same keys; the
// better of a few runs each.
void sortCase(char const* name, Rows* rows, ColumnEntry* column, unsigned int runs) {
    RowSources sources;
    sources.push_back(Reference<IMapModel>(rows));
    TableSortKeys keys;
    keys.push_back(makeSortKey(column, sources));
    std::vector<IObject*> base;
    for (Row* r : rows->rows)
        base.push_back(r);
    auto less = [&keys](IObject* a, IObject* b) { return lessRows(keys, a, b); };
    double ours = 1e9, reference = 1e9;
    for (unsigned int run = 0; run < runs; ++run) {
        std::vector<IObject*> items = base;
        auto start = std::chrono::steady_clock::now();
        mergeSortRange(&items[0], (unsigned int)items.size(), less);
        ours = std::min(ours, secondsSince(start));
        std::vector<IObject*> check = base;
        start = std::chrono::steady_clock::now();
        std::sort(check.begin(), check.end(), less);
        reference = std::min(reference, secondsSince(start));
        if (items != check)
            printf("ERROR: %s: the orders differ\n", name);
    }
    double ratio = ours / reference;
    printf("%s: merge sort %.1f ms, std::sort %.1f ms\n", name, ours * 1e3, reference * 1e3);
    summary(name, "ms", ours * 1e3, reference * 1e3, ratio, "<= 2x std::sort", ratio <= 2.0);
}

class Host : public TableOrderHost {
public:
    bool acceptRow(IObject*) override { return true; }
    unsigned int measureRow(IObject*, unsigned int) override { return 16; }
    void rowsChanged(bool) override {}
    void selectionChanged() override {}
};

// The timed events, apart so that profilers can single them out.
__attribute__((noinline)) void runEvents(Rows* rows, TableOrder& order, unsigned int count,
                                         unsigned int events) {
    for (unsigned int i = 0; i < events; ++i) {
        // An add.
        unsigned int key = (unsigned int)rows->rows.size() + 1;
        rows->rows.push_back(makeRow(key));
        order.placeKey(key);
        // A change that moves a row.
        unsigned int changed = 1 + nextRandom() % count;
        if (Row* row = static_cast<Row*>(rows->find(changed))) {
            row->value = nextRandom() % 1000000;
            order.placeKey(changed);
        }
        // A remove of the row just added.
        Row* gone = rows->rows[key - 1];
        rows->rows[key - 1] = nullptr;
        order.removeKey(key);
        gone->release();
        rows->rows.pop_back();
    }
}

// Nanoseconds per event over a sorted table of count rows: adds, changes
// that move rows, removes; the best of a few runs of the events, as the sort
// cases take, so that a busy moment of a shared machine counts less.
double liveCase(unsigned int count, unsigned int events, unsigned int runs, double* comparisons) {
    Reference<Rows> rows(makeRows(count));
    Reference<ColumnEntry> column(numberColumn());
    RowSources sources;
    sources.push_back(Reference<IMapModel>(rows.get()));
    TableRowIndex index;
    TableSelection selection(index);
    Host host;
    TableOrder order(index, sources, selection, host);
    order.sortKeys.push_back(makeSortKey(column, sources));
    order.reload();
    // The row index builds its key hash on the first key lookup after a
    // reload; that belongs to the reload, not to the events timed here.
    order.placeKey(1);
    double seconds = 1e9;
    for (unsigned int run = 0; run < runs; ++run) {
        g_comparisons = 0;
        auto start = std::chrono::steady_clock::now();
        runEvents(rows, order, count, events);
        seconds = std::min(seconds, secondsSince(start));
    }
    *comparisons = (double)g_comparisons / (events * 3.0);
    if (order.needSort || index.size() != count)
        printf("ERROR: live updates left %u rows, needSort %d\n", index.size(), order.needSort);
    return seconds * 1e9 / (events * 3.0);
}

} // namespace

int main(int argc, char** argv) {
    bool once = false, liveOnly = false;
    for (int i = 1; i < argc; ++i) {
        once = once || strcmp(argv[i], "--once") == 0;
        liveOnly = liveOnly || strcmp(argv[i], "--live") == 0;
    }
    unsigned int big = once ? 20000 : 1000000;
    unsigned int runs = once ? 1 : 3;
    if (!liveOnly) {
        Reference<Rows> rows(makeRows(big));
        Reference<ColumnEntry> number(numberColumn()), text(textColumn());
        sortCase("sort rows by a number column", rows, number, runs);
        sortCase("sort rows by a text column", rows, text, runs);
    }
    unsigned int sizes[3] = {10000, 100000, 1000000};
    if (once) {
        sizes[1] = 20000;
        sizes[2] = 40000;
    }
    unsigned int events = once ? 200 : (getenv("EVENTS") ? atoi(getenv("EVENTS")) : 20000);
    unsigned int liveRuns = getenv("LIVE_RUNS") ? atoi(getenv("LIVE_RUNS")) : runs;
    double perEvent[3] = {1, 1, 1};
    for (int i = 0; i < 3; ++i) {
        if (getenv("LIVE_SIZE") && sizes[i] != (unsigned int)atoi(getenv("LIVE_SIZE")))
            continue;
        double comparisons = 0;
        perEvent[i] = liveCase(sizes[i], events, liveRuns, &comparisons);
        // Comparisons that read the objects: the number column's rows keep
        // their order keys, so placing one compares none.
        printf("live updates at %u rows: %.0f ns and %.1f object comparisons per event\n", sizes[i],
               perEvent[i], comparisons);
    }
    double ratio = perEvent[2] / perEvent[0];
    printf("SUMMARY\tlive updates of a sorted table, %u vs %u rows\t%.0f ns/event\t%.0f "
           "ns/event\t%.2fx\t< 3.5x\t%s\n",
           sizes[2], sizes[0], perEvent[2], perEvent[0], ratio, ratio < 3.5 ? "met" : "missed");
    return 0;
}
