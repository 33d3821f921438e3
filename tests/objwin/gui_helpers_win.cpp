// The GUI helpers of the widget tests, built into this folder's tests.
#include <windows.h>

#include "widgets/widget_gui.cpp"
