// The optional value views: a field's own editor wrapped in a two-page deck,
// the value page (the editor and a "Set to default" button) and the
// no-value page (a grey box showing the default when known, and a "Provide
// new value" button). OptionalValueView keeps presence in a state byte in
// front of the value (0 no value, 1 the object's own value, 2 a default);
// OptionalConvertorView judges the value itself by its convertor. Every
// factory returns a new view with a count of 0.
#pragma once

#include "base/string.h"

class IConvertor;
class IView;

// The state byte's view. name and suffix may be empty; defaultConvertor
// (may be null) shows the default from the optional record at presence.
IView* optionalValueView(unsigned char* presence, string const& name, IView* inner,
                         string const& suffix, IConvertor* defaultConvertor);
// A value with a "none" of its convertor's.
IView* optionalView(string const& name, void* data, IConvertor* convertor, IView* inner);
// optionalView around a one-line text view.
IView* optionalTextView(string const& name, void* data, IConvertor* convertor, unsigned int width);
// optionalView around an IPv4 address view.
IView* optionalAddressView(string const& name, unsigned int* data, IConvertor* convertor);

// The id through which the form sections read an OptionalValueView's
// presence byte.
unsigned int const PRESENCE_INTERFACE_ID = 211;
