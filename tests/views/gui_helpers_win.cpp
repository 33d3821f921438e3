// The widget tests' helpers under Wine (message loop, posted input, host
// windows, screenshots), built once more into the field view tests.
#include <windows.h>

#include "widgets/widget_gui.cpp"
