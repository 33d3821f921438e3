// The packet view: the form field of a packet slot, a long text such as a
// packet dump. Its row is a framed pane holding the caption and a text box
// of 76 columns by 20 rows in the fixed font; everything else goes to the
// text box view inside.
#pragma once

#include "base/string.h"

class IConvertor;
class IView;

// A new view (count 0) over the value, shown through the convertor.
IView* packetView(string const& caption, void* value, IConvertor* convertor);
