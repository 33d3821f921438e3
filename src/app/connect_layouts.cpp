// Column layouts of the connect window's tables (see connect_layouts.h).
#include "app/connect_layouts.h"

#include "app/connect_settings.h"
#include "uik/settings_manager.h"

namespace {

// The stored message of the id under key, or null.
IMessage* storedLayout(IMessage* record, char const* key) {
    unsigned int id = 0;
    if (!readSettingsNumber(record, key, id) || id == kNoLayoutId)
        return nullptr;
    return getSettings(id, nullptr, kLayoutLoadFlags);
}

// Storing files each layout under a new id; the message filed under the
// id the record held so far goes, or every save would leave one more
// orphaned layout in the settings file.
void dropStoredLayout(IMessage* record, char const* key) {
    unsigned int id = 0;
    if (readSettingsNumber(record, key, id) && id != kNoLayoutId && id != 0)
        getSettingsManager()->removeSettings(id);
}

} // namespace

void ManagedLayouts::restore(IMessage* record, bool advanced, ILayoutHolder& table) {
    if (IMessage* shown = storedLayout(record, "man")) {
        table.loadLayout(shown);
        slotOf(advanced) = shown;
    }
    if (IMessage* other = storedLayout(record, "manalt"))
        slotOf(!advanced) = other;
}

void ManagedLayouts::store(IMessage* record, bool advanced, ILayoutHolder& table,
                           unsigned int flags) {
    SettingsManager* manager = getSettingsManager();
    dropStoredLayout(record, "man");
    dropStoredLayout(record, "manalt");
    Reference<IMessage>& shown = slotOf(advanced);
    if (!shown)
        shown = createMessage();
    table.storeLayout(shown, flags);
    writeSettingsNumber(record, "man", manager->registerSettings(shown, flags));
    IMessage* other = layoutOf(!advanced);
    unsigned int otherId = other ? manager->registerSettings(other, flags) : kNoLayoutId;
    writeSettingsNumber(record, "manalt", otherId);
}

void ManagedLayouts::switchMode(bool leavingAdvanced, ILayoutHolder& table) {
    Reference<IMessage>& left = slotOf(leavingAdvanced);
    if (!left)
        left = createMessage();
    table.storeLayout(left, 0);
    if (IMessage* entered = layoutOf(!leavingAdvanced))
        table.loadLayout(entered);
}

void restoreTableLayout(IMessage* record, char const* key, ILayoutHolder& table) {
    if (IMessage* layout = storedLayout(record, key))
        table.loadLayout(layout);
}

void storeTableLayout(IMessage* record, char const* key, ILayoutHolder& table, unsigned int flags) {
    dropStoredLayout(record, key);
    unsigned int id = 0;
    IMessage* layout = getSettings(kNoLayoutId, &id, flags);
    if (!layout)
        return;
    table.storeLayout(layout, flags);
    writeSettingsNumber(record, key, id);
}
