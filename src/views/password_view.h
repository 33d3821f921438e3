// The password view with its own "Hide" check box on the field's line:
// ticking the box masks this one field. The box's state is kept with the
// window's settings under the field's name.
#pragma once

#include "base/string.h"

class IConvertor;
class IView;

// The view answers IPersistent (108) for its box's state. The box starts
// ticked: the password stays masked until the user or a stored setting
// clears it.
IView* passwordView(string const& name, string* data, IConvertor* convertor);
