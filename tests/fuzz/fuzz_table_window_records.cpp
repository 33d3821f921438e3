// Feeds arbitrary "sel", "panes" and "active" values to the table window's
// and table pane's record readers: each reads within its value, takes only
// what the record rules allow ("sel" and "active" of exactly 4 bytes, whole
// 4-byte ids), and what it read writes back to the same bytes.
#include "objwin/table_pane_filter.h"
#include "objwin/table_window_records.h"
#include "uik/settings_message.h"

#include <stddef.h>
#include <stdint.h>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    silenceLog();
    if (size > 0x10000)
        return 0;
    // The first two bytes split the rest into the three values.
    unsigned int first = size > 0 ? data[0] % 9 : 0;
    unsigned int second = size > 1 ? data[1] % 9 : 0;
    unsigned int skip = size < 2 ? (unsigned int)size : 2;
    char const* bytes = reinterpret_cast<char const*>(data) + skip;
    unsigned int rest = (unsigned int)size - skip;
    if (first > rest)
        first = rest;
    if (second > rest - first)
        second = rest - first;
    string sel(bytes, first);
    string active(bytes + first, second);
    string panes(bytes + first + second, rest - first - second);

    Reference<IMessage> record(createMessage());
    record->set("sel", sel);
    record->set("active", active);
    record->set("panes", panes);

    unsigned int value = 0;
    if (readSavedSelection(record, &value) != (sel.length() == 4))
        __builtin_trap();
    unsigned int index = 0;
    if (readActiveTab(record, &index) != (active.length() == 4))
        __builtin_trap();
    vector<unsigned int> ids;
    if (!readPaneRecordIds(record, ids) || ids.size() != panes.length() / 4)
        __builtin_trap();

    Reference<IMessage> written(createMessage());
    writePaneRecordIds(written, ids);
    if (*written->get("panes") != string(panes.data(), ids.size() * 4))
        __builtin_trap();
    if (active.length() == 4) {
        writeActiveTab(written, index);
        if (*written->get("active") != active)
            __builtin_trap();
    }
    if (sel.length() == 4) {
        writeSavedSelection(written, value);
        if (*written->get("sel") != sel)
            __builtin_trap();
    }
    unsigned int count = data[size ? size - 1 : 0] % 8;
    fitPaneRecordIds(ids, count);
    if (ids.size() != count)
        __builtin_trap();
    return 0;
}
