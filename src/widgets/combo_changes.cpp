// The combo's change listeners (see combo_changes.h).
#include "widgets/combo_changes.h"

#include "widgets/combo_box.h"
#include "widgets/text_edit.h"

// One listener hears both the combo's value changes and, when the combo has an inner edit, every
// text change of that edit.
void addComboChangeListener(IComboBox* combo, EventListener* listener) {
    combo->addValueListener(listener);
    if (ITextEdit* edit = combo->getTextEdit())
        edit->addChangeListener(listener);
}

// The removal mirrors the add, finding the inner edit again at the time of the call.
void removeComboChangeListener(IComboBox* combo, EventListener* listener) {
    combo->removeValueListener(listener);
    if (ITextEdit* edit = combo->getTextEdit())
        edit->removeChangeListener(listener);
}
