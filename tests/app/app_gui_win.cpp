// The widget tests' loop, input and screenshot helpers, built into this
// folder's test program as well.
#include <windows.h>

#include "widgets/widget_gui.cpp"
