// The label slot.
#include "gen/slot_labels.h"

#include "gen/field_factory.h"

IView* SLabel::createView(void*, bool) {
    if (hasFlag(SLOT_NONPUBLIC))
        return nullptr;
    // A label shows its own name as fixed text; an unnamed label still gets an empty line rather
    // than no view.
    return fieldFixedLabelView(name() ? string(name()) : string());
}

SLabel* slabel(char const* text) {
    return named(new SLabel(), text);
}

Slot* labelFromNode(JSNode* node) {
    return fromNode(slabel(nullptr), node);
}
