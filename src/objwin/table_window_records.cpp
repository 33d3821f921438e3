// The tabbed table window's records (see table_window_records.h).
#include "objwin/table_window_records.h"

#include "base/member.h"
#include "uik/settings_message.h"

namespace {

char const* const PANES_KEY = "panes";
char const* const ACTIVE_KEY = "active";

} // namespace

bool readPaneRecordIds(IMessage* settings, vector<unsigned int>& ids) {
    // Cleared first, so a false return always leaves ids empty.
    ids.clear();
    string const* value = settings->get(PANES_KEY);
    if (!value)
        return false;
    member_type* type = mbr_type_Array();
    // The array member type decodes the stored bytes into ids.
    type->load(type, &ids, *value);
    return true;
}

void writePaneRecordIds(IMessage* settings, vector<unsigned int> const& ids) {
    member_type* type = mbr_type_Array();
    settings->set(PANES_KEY, type->save(type, &ids));
}

void fitPaneRecordIds(vector<unsigned int>& ids, unsigned int count) {
    // Cuts or pads in place, so the caller can index ids up to count - 1.
    ids.resize(count, NO_PANE_RECORD);
}

bool readActiveTab(IMessage* settings, unsigned int* index) {
    string const* value = settings->get(ACTIVE_KEY);
    // Only exactly 4 bytes count. On false, *index is left untouched.
    if (!value || value->length() != 4)
        return false;
    return unpackData(value, *index);
}

void writeActiveTab(IMessage* settings, unsigned int index) {
    // Overwrites any earlier "active" value.
    settings->set(ACTIVE_KEY, packData(index));
}
