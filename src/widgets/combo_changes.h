// Following a combo box the way a field view must: one listener told of a
// new value and, in an editable combo, of every change to the typed text.
#pragma once

#include "uik/event.h"

class IComboBox;

void addComboChangeListener(IComboBox* combo, EventListener* listener);
void removeComboChangeListener(IComboBox* combo, EventListener* listener);
