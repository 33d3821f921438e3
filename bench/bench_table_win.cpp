// The table's screen work against the size of its map: a table of ten
// columns over an object map of 1,000,000 objects and one of 1,000, shown in
// a window under Wine, timed for painting one screen at the top, the middle
// and the bottom, a line scroll, a page scroll, a thumb jump and a window
// resize. For each, the median at 1M over the median at 1k should stay close
// to 1 (at most 1.1): the table's work per screen must not grow with the
// rows. Both maps show texts of the same lengths on every screen, so that
// the ratio weighs the table's work and not the glyphs of longer numbers
// (numbers of 10 digits paint about a tenth slower than numbers of 7).
// Also reports the reload time of the 1M table.
//   bench_table_win [--once]
// --once runs each case a few times on small maps (CI keeps it working).
#include <windows.h>

#include "base/member.h"
#include "data/field_kinds.h"
#include "data/object_map.h"
#include "values/number_convertors.h"
#include "values/text_convertors.h"
#include "widgets/column_kinds.h"
#include "widgets/table.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <stdio.h>
#include <string.h>
#include <vector>

namespace {

unsigned int const PATH[] = {24, 1, 0xFFFFFFFFu};
double const MOST_RATIO = 1.1;
int const WIDTH = 600;
int const HEIGHT = 480;

class Row : public IObject {
public:
    IPacker* getPacker() override;
    string toString() override { return name; }
    string name;
    unsigned int value = 0;
    unsigned int second = 0;
};

member memberAt(unsigned int offset, member_type* type) {
    member m;
    init(m, offset, type);
    return m;
}

Row& probe() {
    static Row row;
    return row;
}

// A field's offset from the object's start, measured on the probe row.
unsigned int offsetOf(void* field) {
    return (unsigned int)(static_cast<char*>(field) -
                          reinterpret_cast<char*>(static_cast<IObject*>(&probe())));
}

IPacker* Row::getPacker() {
    static Reference<IPacker> packer;
    if (!packer) {
        Row& p = probe();
        char* base = reinterpret_cast<char*>(static_cast<IObject*>(&p));
        member name =
            memberAt((unsigned int)(reinterpret_cast<char*>(&p.name) - base), mbr_type_string());
        member value =
            memberAt((unsigned int)(reinterpret_cast<char*>(&p.value) - base), mbr_type_generic(4));
        packer = createPacker();
        packer->add(10, createStringElement(name, kx::string_id(0x10)));
        packer->add(11, createU32Element(value, kx::u32_id(0x11)));
        destroy(name);
        destroy(value);
    }
    return packer;
}

void* makeRow(kx::message const&) {
    return static_cast<IObject*>(new Row);
}

// A top window at a place of its own: the two tables are measured side by
// side, neither covering the other.
class Host : public IWindow {
public:
    explicit Host(int left) : m_left(left) {}
    void realize(IWindow*) override {
        static bool registered = false;
        if (!registered) {
            registered = true;
            createWindowClass("tablebench_host", CS_HREDRAW | CS_VREDRAW, nullptr, nullptr, 0, 0);
        }
        getData()->bounds = Rect(Point(m_left, 20), Point(WIDTH, HEIGHT));
        createWindow(nullptr, "tablebench_host", WS_POPUP | WS_CLIPCHILDREN, 0, nullptr);
    }
    bool isTopWindow() override { return true; }
    void layout() override {
        if (IWindow* child = getChild(nullptr))
            child->setBounds(nullptr, getClientAreaBounds(), 0);
    }

private:
    int m_left;
};

void pumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

double seconds(std::function<void()> const& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// One shown table over a map of n objects.
struct Setup {
    Reference<ObjectMap> map;
    Reference<Host> host;
    Table* table = nullptr;
    double reloadSeconds = 0;

    Setup(unsigned int n, int left) {
        map = createObjectMap(makeRow, PATH, true, 0);
        vector<pair<unsigned int, IObject*>> objects;
        objects.reserve(n);
        for (unsigned int i = 0; i < n; ++i) {
            Row* row = new Row;
            char name[32];
            snprintf(name, sizeof name, "object %07u", i);
            row->name = name;
            // Ten digits in every row of both maps.
            row->value = 1000000000u + (i % 1000) * 7919u;
            row->second = i % 1000;
            objects.push_back(pair<unsigned int, IObject*>(i + 1, row));
        }
        map->replaceAll(objects);
        IWindow* window = createTable(false);
        table = asTable(window);
        Row& p = probe();
        for (int c = 0; c < 10; ++c) {
            bool text = c % 3 == 0;
            unsigned int offset = text ? offsetOf(&p.name) : offsetOf(c % 2 ? &p.value : &p.second);
            member m = memberAt(offset, text ? mbr_type_string() : mbr_type_generic(4));
            IConvertor* convertor =
                text ? textConvertor(0, 0xFFFFFFFFu, false) : numberConvertor(0, 0xFFFFFFFFu);
            char title[16];
            snprintf(title, sizeof title, "Column %d", c);
            table->addColumn(createTextColumn(m, convertor, text), title, 70, string(), true,
                             nullptr);
            destroy(m);
        }
        host = new Host(left);
        host->add(window);
        host->create(nullptr);
        ShowWindow(host->getHandle(), SW_SHOWNORMAL);
        host->layout();
        reloadSeconds = seconds([&] { table->setSource(static_cast<IMapModel*>(map.get())); });
        UpdateWindow(table->getHandle());
        pumpMessages();
    }
    ~Setup() {
        host->destroy();
        pumpMessages();
        if (map)
            map->close();
    }
    void repaint() {
        table->invalidate(false);
        UpdateWindow(table->getHandle());
    }
    int last() { return table->getRowTop(table->getRowCount()) - table->getPageHeight(); }
};

struct Case {
    char const* name;
    std::function<void(Setup&, int)> run;
};

std::vector<Case> cases() {
    return {
        {"paint the top screen",
         [](Setup& s, int) {
             s.table->scrollVertical(6, 0, 0);
             s.repaint();
         }},
        {"paint the middle screen",
         [](Setup& s, int) {
             s.table->scrollVertical(4, 0, s.last() / 2);
             s.repaint();
         }},
        {"paint the bottom screen",
         [](Setup& s, int) {
             s.table->scrollVertical(7, 0, 0);
             s.repaint();
         }},
        {"line scroll", [](Setup& s, int i) { s.table->scrollVertical(i % 2 ? 0 : 1, 0, 0); }},
        {"page scroll", [](Setup& s, int i) { s.table->scrollVertical(i % 2 ? 2 : 3, 0, 0); }},
        {"thumb jump",
         [](Setup& s, int i) {
             s.table->scrollVertical(5, 0, i % 2 ? s.last() / 3 : s.last() * 2 / 3);
         }},
        {"window resize",
         [](Setup& s, int i) {
             SetWindowPos(s.host->getHandle(), nullptr, 0, 0, i % 2 ? 800 : 760, i % 2 ? 600 : 560,
                          SWP_NOMOVE | SWP_NOZORDER);
             UpdateWindow(s.table->getHandle());
         }},
    };
}

// Each case runs on both tables in turn, so that both see the same load of
// the machine; the answer is the two medians per case.
void measure(Setup& large, Setup& small, int repeats, std::vector<double>& largeMedians,
             std::vector<double>& smallMedians) {
    for (Case const& c : cases()) {
        std::vector<double> big, little;
        c.run(large, 0); // warm
        c.run(small, 0);
        for (int i = 0; i < repeats; ++i) {
            big.push_back(seconds([&] { c.run(large, i + 1); }));
            little.push_back(seconds([&] { c.run(small, i + 1); }));
        }
        pumpMessages();
        largeMedians.push_back(median(big));
        smallMedians.push_back(median(little));
    }
}

} // namespace

int main(int argc, char** argv) {
    bool once = argc > 1 && strcmp(argv[1], "--once") == 0;
    unsigned int bigCount = once ? 20000 : 1000000, smallCount = 1000;
    int repeats = once ? 3 : 41;
    std::vector<double> large, little;
    {
        Setup small(smallCount, 10);
        Setup big(bigCount, 20 + WIDTH);
        measure(big, small, repeats, large, little);
        // A reload of the same map again, now that the table is shown.
        double again = seconds([&] { big.table->reload(); });
        printf("table reload of %u rows: %.3f s (first %.3f s)\n", bigCount, again,
               big.reloadSeconds);
        printf("SUMMARY\ttable reload of %u rows\t%.0f ms\t\t\t\t\n", bigCount, again * 1000);
    }
    std::vector<Case> all = cases();
    bool ok = true;
    for (unsigned int i = 0; i < all.size(); ++i) {
        double ratio = little[i] > 0 ? large[i] / little[i] : 0;
        bool met = ratio <= MOST_RATIO;
        ok = ok && met;
        printf("%-26s %u rows %.3f ms, %u rows %.3f ms, ratio %.2f\n", all[i].name, bigCount,
               large[i] * 1000, smallCount, little[i] * 1000, ratio);
        printf("SUMMARY\ttable %s, %u vs %u rows\t%.3f ms\t%.3f ms\t%.2fx\t<= %.2fx\t%s\n",
               all[i].name, bigCount, smallCount, large[i] * 1000, little[i] * 1000, ratio,
               MOST_RATIO, met ? "met" : "missed");
    }
    return 0;
}
