// The modifier query on Windows: the key state of the current message.
#include "views/modifier_keys.h"

#include <windows.h>

bool shiftOrControlHeld() {
    return GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0;
}
