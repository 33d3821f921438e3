// The choice views: field views whose value is picked from a list or
// switched on and off. An enumerated number in a drop-down list or as a row
// of radio buttons, a value typed freely or picked from suggestions in an
// editable combo, a boolean in a check box, and the long text whose caption
// stands above it. Every factory returns a new view with a count of 0.
#pragma once

#include "base/string.h"

class IConvertor;
class IEnum;
class IView;

// An unsigned 32-bit value picked from the enumeration's names. sorted: the
// list ordered by name. strict: a stored value without a name leaves the
// field invalid; otherwise it is kept, shown as its number and saved as it
// was unless the user picks a name.
IView* enumView(string const& name, unsigned int* data, IEnum* names, bool sorted, bool strict);
// Any value of the convertor, typed or picked from the enumeration's names.
// width: the box's width in characters (0 for its default). followEnum: the
// field follows changes of the names and marks a value outside them.
// comboView publishes no value; publishingComboView publishes the parsed
// text as an unsigned 32-bit value.
IView* comboView(string const& name, void* data, IConvertor* convertor, IEnum* names, bool sorted,
                 unsigned int width, bool followEnum);
IView* publishingComboView(string const& name, void* data, IConvertor* convertor, IEnum* names,
                           bool sorted, unsigned int width, bool followEnum);
// One radio button per value; framed: the buttons inside a frame titled
// with the name, which serves as the caption.
IView* radioView(string const& name, unsigned int* data, IEnum* names, bool framed);
// A one-byte boolean (0 false) in a check box carrying the name when the
// row has no caption.
IView* checkBoxView(string const& name, unsigned char* data);
// A text in a 10-line field under its caption: editable, or read-only.
IView* labelView(string const& name, string* data);
IView* readOnlyLabelView(string const& name, string* data);
