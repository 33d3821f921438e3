// The platform side of DPI scaling in the native build: a 96-DPI screen and
// no drawing context to measure with.
#include "uik/dpi.h"

#include <unistd.h>

unsigned int queryStartDPI() {
    return 96;
}

int measureEmHeight() {
    return 0;
}
