// Feeds arbitrary "mode" and "cols" values to a table's settings over a fixed
// column list (with two titles that hash alike). Whatever a load makes of
// them must save to a record that a fresh table loads back to the same
// state: saving again gives the same bytes.
#include "data/object_map.h"
#include "uik/settings_message.h"
#include "widgets/table_settings.h"

#include <stddef.h>
#include <stdint.h>

#include "fuzz/fuzz_support.h"

namespace {

// A column object that is never asked anything: the settings only look
// whether an entry has one.
class NoColumn : public IColumn {
public:
    int paint(IDC*, IObject*, Rect const&, Color, string const&, bool) override { return 0; }
    IWindow* getTooltip(IBase*, IDC*, IObject*, Point const&, Rect const&) override {
        return nullptr;
    }
    bool isTailField() override { return false; }
    bool hasValue(IObject*) override { return false; }
    string toString(IObject*) override { return string(); }
    bool less(IObject*, IObject*) override { return false; }
    Notifier* getNotifier(IObject*) override { return nullptr; }
    unsigned int getCategory(IObject*) override { return NO_ROW_CATEGORY; }
    string getCategoryName(IObject*) override { return string(); }
    IFont* getFont(IObject*) override { return nullptr; }
};

class Columns : public ITableSettingsHost {
public:
    Columns() {
        char const* titles[] = {"#",  "",        "_name", "_value", "Name",
                                "ab", "Address", "qB",    "Comment"};
        for (unsigned int i = 0; i < sizeof titles / sizeof titles[0]; ++i) {
            bool object = i != 2 && i != 3;
            Reference<IColumn> column(object ? new NoColumn : nullptr);
            columns.push_back(Reference<ColumnEntry>(
                new ColumnEntry(0, column, titles[i], 40 + (int)i, string(), i % 2 == 0, nullptr)));
        }
    }
    ColumnEntries const& settingsColumns() override { return columns; }
    void getSettingsSortKeys(vector<SettingsSortKey>& out) override { out = keys; }
    void setSettingsSortKeys(vector<SettingsSortKey> const& in) override { keys = in; }
    unsigned int getModeBits() override { return mode; }
    void setModeBits(unsigned int bits) override { mode = bits; }
    unsigned int filterRowCount() override { return 0; }
    void appendFilterRow() override {}
    void saveFilterRow(unsigned int, IMessage*) override {}
    void loadFilterRow(unsigned int, IMessage*) override {}
    void showLoadedFilters() override {}

    ColumnEntries columns;
    vector<SettingsSortKey> keys;
    unsigned int mode = 0;
};

string saved(Columns& table) {
    Reference<IMessage> message(createMessage());
    saveTableSettings(&table, message, 0);
    string out(*message->get("mode"));
    out += *message->get("cols");
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    silenceLog();
    if (size > 0x10000)
        return 0;
    // The first byte splits the input into "mode" and "cols".
    unsigned int split = size ? data[0] % 8 : 0;
    char const* bytes = reinterpret_cast<char const*>(data) + (size ? 1 : 0);
    unsigned int rest = size ? (unsigned int)size - 1 : 0;
    if (split > rest)
        split = rest;
    Reference<IMessage> message(createMessage());
    message->set("mode", string(bytes, split));
    message->set("cols", string(bytes + split, rest - split));

    Columns first;
    loadTableSettings(&first, message);
    if (first.keys.size() > 4)
        __builtin_trap();
    for (Reference<ColumnEntry> const& entry : first.columns)
        if (entry->width < 0 || entry->width > 1022)
            __builtin_trap();
    Reference<IMessage> once(createMessage());
    saveTableSettings(&first, once, 0);
    Columns second;
    loadTableSettings(&second, once);
    if (saved(first) != saved(second))
        __builtin_trap();
    return 0;
}
