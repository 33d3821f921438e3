// Column layouts of the connect window's tables in its settings record. The
// managed table has one layout per mode (Advanced Mode shows more columns):
// the mode on screen lives in the table, the other one is kept as a message,
// and both go to the settings file under "man" (the mode shown) and
// "manalt" (the other). The neighbour tables keep one layout each.
#pragma once

#include "base/reference.h"
#include "uik/settings_message.h"

// A table that stores its column layout into a message and loads it back.
class ILayoutHolder {
public:
    virtual void storeLayout(IMessage* layout, unsigned int flags) = 0;
    virtual void loadLayout(IMessage* layout) = 0;

protected:
    ~ILayoutHolder() {}
};

// The id under which "manalt" says there is no layout of the other mode.
unsigned int const kNoLayoutId = 0xFFFFFFFFu;
// The flags with which stored layouts are looked up on loading.
unsigned int const kLayoutLoadFlags = 0x4000;

class ManagedLayouts {
public:
    // Applies "man" to the table and keeps it as the layout of the mode the
    // record was saved in; keeps "manalt" for the other mode. Ids whose
    // message no longer exists are ignored.
    void restore(IMessage* record, bool advanced, ILayoutHolder& table);
    // Registers the table's layout (in the current mode's message) under
    // "man" and the other mode's under "manalt" (kNoLayoutId when none).
    void store(IMessage* record, bool advanced, ILayoutHolder& table, unsigned int flags);
    // A mode switch: the layout on screen is kept for the mode being left,
    // and the one kept for the mode now shown, if any, is loaded.
    void switchMode(bool leavingAdvanced, ILayoutHolder& table);

    IMessage* layoutOf(bool advanced) const { return advanced ? m_advanced.get() : m_simple.get(); }

private:
    Reference<IMessage>& slotOf(bool advanced) { return advanced ? m_advanced : m_simple; }

    Reference<IMessage> m_advanced;
    Reference<IMessage> m_simple;
};

// One table's layout under key: loaded from the message of the stored id
// when it exists; stored into a new settings message whose id is written.
void restoreTableLayout(IMessage* record, char const* key, ILayoutHolder& table);
void storeTableLayout(IMessage* record, char const* key, ILayoutHolder& table, unsigned int flags);
