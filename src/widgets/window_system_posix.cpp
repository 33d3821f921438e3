// The native build has no windows: the window manager's operations are the
// ones a test sets with setToolWindowSystem.
#include "widgets/window_manager.h"

IToolWindowSystem* getPlatformToolWindowSystem() {
    return nullptr;
}
