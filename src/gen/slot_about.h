// The about slot: the device's explanatory lines about an object, a list of
// texts under the standard string-array key 0xFE001C (tag 6). Its value is
// read-only and optional: a reply without the key clears old lines.
#pragma once

#include "gen/slot.h"

class SAbout : public Slot {
public:
    SAbout() { setTag(6); }
    // Allocates the list and binds it to the key.
    void realize(SlotMaster* master) override;
    // A member of the list's width, as the tag-6 readers expect.
    member getMbr() override;
    void ctor(void* record) override;
    void dtor(void* record) override;
    unsigned long long heldBytes(void* record) override;
    void copy(void* record, void const* from) override;
};

// The key of the about lines.
unsigned int const ABOUT_KEY = 0xFE001Cu;

SAbout* sabout();
Slot* aboutFromNode(JSNode* node);
