// The "Not" toggle: a small check box in front of a field's own editor that
// negates the field, kept as one byte beside the value (0 not negated). The
// toggle and the editor share one caption. Every factory returns a new view
// with a count of 0.
#pragma once

#include "base/string.h"

class IView;

// The toggle in front of the inner view.
IView* notToggleView(unsigned char* negation, IView* inner);
// The toggle alone, showing the text.
IView* notToggleViewNoInner(string const& text, unsigned char* negation);
