// The toggle slot: a mode switch in the object window's button bar. It
// cycles through its named modes with one button (the one leading to the
// next mode), other slots' conditions can follow the mode, and the window
// keeps the mode in its settings. It holds nothing in the record.
#pragma once

#include "base/string.h"
#include "base/vector.h"
#include "gen/slot.h"

class SToggle : public Slot {
public:
    SToggle() : m_firstPosition(0) {}
    // The common keys, then "id" (the first mode's button id) and "modes"
    // (strings; other elements are skipped).
    void setup(JSNode* node);
    // The toggle view over the pane's button bar, as a row under the slot's
    // name whose settings the pane keeps; a pane without a button bar gets
    // nothing (a descriptor fault).
    void addView(IObjectPane* pane, void* record, bool readOnly, Views& views) override;
    // The view holds the current mode's index, which conditions may follow.
    member_type const* viewOnlyValueType() override { return mbr_type_generic(4); }

    using Slot::add;
    SToggle& add(char const* mode);
    SToggle& firstPosition(unsigned int id) {
        m_firstPosition = id;
        return *this;
    }
    unsigned int firstPosition() const { return m_firstPosition; }
    vector<string> const& modes() const { return m_modes; }

private:
    unsigned int m_firstPosition;
    vector<string> m_modes;
};

SToggle* stoggle(char const* name);
Slot* toggleFromNode(JSNode* node);
