// The read-only check box view: a yes/no field the user may not change,
// shown as a disabled check box carrying the field's name, ticked when the
// field's byte is not 0. The row has no separate caption.
#pragma once

#include "base/string.h"

class IView;

IView* readOnlyCheckBoxView(string const& name, unsigned char const* data);
