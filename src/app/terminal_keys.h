// The terminal's keyboard table: which keys move the view over the history
// (with Shift) and which send an escape sequence to the host. Kept apart
// from the window so that the table is checked natively; key codes are the
// platform's virtual-key numbers.
#pragma once

#include "base/string.h"

// What a key pressed with Shift does to the view instead of reaching the host.
enum TerminalViewKey {
    ViewKeyNone,
    ViewKeyPageUp,
    ViewKeyPageDown,
    ViewKeyTop,
    ViewKeyBottom,
    ViewKeyLineUp,
    ViewKeyLineDown,
    ViewKeyPaste,
};

// The view action of a shifted key; ViewKeyNone when the key is not one of them.
TerminalViewKey terminalShiftedKey(int virtualKey);

// The bytes a key sends to the host (empty for keys whose characters arrive
// as characters, and for the keys that send nothing). The arrows follow the
// emulator's cursor-key application mode.
string terminalKeyBytes(int virtualKey, bool cursorKeyApplication);

// Keys pressed with Alt (the context bit of the key data) are the system's:
// Alt+F4 closes, Alt and Alt+letter open the menus, as in every program.
// The terminal leaves them to the window; AltGr characters come without
// the bit and stay the host's.
bool terminalLeavesKey(unsigned int keyData);
