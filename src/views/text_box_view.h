// The text box views: a field's value shown as text the user cannot edit
// (a sunken one-line box, or a read-only multi-line edit), re-read whenever
// the form or the field's convertor asks, and published to value listeners.
#pragma once

#include "base/geometry.h"
#include "base/string.h"
#include "base/vector.h"

class IConvertor;
class IView;

// The id under which a text box view's cast gives its display window
// (IWindow*), for example to give it a fixed-pitch font; IWindow's own id
// gives the same window.
unsigned int const DISPLAY_WINDOW_ID = 5;

// The general read-only field; an empty name gives a row without caption,
// the display standing in its place. Lines above 1 give the multi-line
// display, where bare line feeds show as line breaks.
IView* textBoxView(string const& name, void* data, IConvertor* convertor, unsigned int width,
                   unsigned int lines);
// An optional value: empty while the state byte is 0, black for the
// object's own value (1), grey for a default (any other state).
IView* optionalTextBoxView(string const& name, unsigned char const* stateFlag, void* data,
                           IConvertor* convertor);
// Empty while the convertor says the value is not set.
IView* textSlotBoxView(string const& name, void* data, IConvertor* convertor, unsigned int width);
// A 32-bit number as a history bar with the value's text as its caption;
// with checkValue the convertor's hasValue decides when a gap is drawn.
// The last five arguments are the bar's own settings.
IView* numBarView(string const& name, void* data, IConvertor* convertor, bool checkValue,
                  unsigned int width, int offset, int fullScale, vector<unsigned int> const& levels,
                  vector<string> const& labels, vector<Color> const& colours);

// Each line feed not preceded by a carriage return gets one.
string toCrLf(string const& text);
