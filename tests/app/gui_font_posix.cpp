// The interface font natively, for the generator's columns that the list
// types make (see fuzz/native_font.h).
#include "fuzz/native_font.h"
