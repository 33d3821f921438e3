// Drives a table's row order with change events read from the input (adds,
// value, filter and parent changes, removals and moves in the source order,
// parents in any order and in loops) and checks after each step: without a
// parent loop the rows equal a fresh reload and sort; with one, every
// accepted object is still shown exactly once.
#include "widgets/table_order_model.h"

#include <algorithm>
#include <set>
#include <stddef.h>
#include <stdint.h>

using namespace ordertest;

namespace {

unsigned int const KEYS = 40;

void check(Table& table, Rows* rows, ColumnEntry* column, bool descending) {
    if (!hasLoop(*rows)) {
        if (!compareWithReload(table, rows, column, descending).empty())
            __builtin_trap();
        return;
    }
    std::vector<unsigned int> shown = table.shown();
    std::set<unsigned int> unique(shown.begin(), shown.end());
    std::set<unsigned int> accepted;
    for (auto const& r : rows->rows)
        if (!r.second->hidden)
            accepted.insert(r.first);
    if (unique.size() != shown.size() || unique != accepted)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1 || size > 3 * 300)
        return 0;
    unsigned int mode = data[0];
    bool descending = (mode & 8) != 0;
    Reference<Rows> rows(new Rows);
    // Bit 32: the column gives order keys, which flat sorted rows keep.
    Reference<ColumnEntry> column(
        new ColumnEntry(0, new NumberColumn((mode & 32) != 0), "n", 50, string(), true, nullptr));
    Table table(rows.get(), (mode & 1) != 0, (mode & 2) != 0, (mode & 4) != 0);
    if (!(mode & 16))
        table.sortBy(column, descending);
    ColumnEntry* sortedBy = mode & 16 ? nullptr : column.get();
    table.order.reload();
    for (size_t at = 1; at + 3 <= size; at += 3) {
        unsigned int op = data[at] % 6;
        unsigned int key = data[at + 1] % KEYS;
        unsigned int arg = data[at + 2];
        Row* row = rows->row(key);
        if (!row) {
            row = rows->add(key, (int)(arg % 20), arg % 5 == 0 ? NO_KEY : arg % KEYS);
            row->hidden = arg % 7 == 0;
            table.order.placeKey(key);
        } else if (op == 0) {
            row->value = (int)(arg % 20);
            table.order.placeKey(key);
        } else if (op == 1) {
            row->hidden = !row->hidden;
            table.order.placeKey(key);
        } else if (op == 2) {
            row->parent = arg % 5 == 0 ? NO_KEY : arg % KEYS;
            table.order.placeKey(key);
        } else if (op == 3) {
            rows->remove(key);
            table.order.removeKey(key);
        } else if (op == 4) {
            rows->order.erase(std::find(rows->order.begin(), rows->order.end(), key));
            rows->order.insert(rows->order.begin() + (long)(arg % (rows->order.size() + 1)), key);
            table.order.moveKey(key);
        } else {
            // An event for a key the source does not have.
            table.order.placeKey(KEYS + arg);
            table.order.removeKey(KEYS + arg);
        }
        check(table, rows.get(), sortedBy, descending);
    }
    return 0;
}
