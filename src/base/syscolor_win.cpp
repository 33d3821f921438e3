// System colours from the platform's palette.
#include "base/geometry.h"

#include <windows.h>

SysColor::SysColor(int index) : Color(static_cast<unsigned int>(GetSysColor(index))) {}
