// The native build has no keyboard: no modifier is ever held.
#include "views/modifier_keys.h"

bool shiftOrControlHeld() {
    return false;
}
