// The label slot: a fixed line of text in an object form, the slot's name.
// It holds no value and gives no table column.
#pragma once

#include "gen/slot.h"

class SLabel : public Slot {
public:
    using Slot::createView;
    // The label's line; none for a nonpublic label.
    IView* createView(void* record, bool readOnly) override;
};

// The text, when given, is the label's name.
SLabel* slabel(char const* text);
// The common keys only.
Slot* labelFromNode(JSNode* node);
