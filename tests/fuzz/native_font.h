// The interface font natively: the generator's columns hand it out for rows
// they do not show, and a fuzz target draws nothing. Included once by each
// generator fuzz target and by the native generator benchmark, each a program
// of its own.
#pragma once

#include "uik/gdi.h"

IFont* getDefaultGUIFont() {
    static char token;
    return reinterpret_cast<IFont*>(&token);
}
