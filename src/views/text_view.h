// The text views: one field of a form edited as text through its convertor.
// The edit is validated on every change and the caption coloured by the
// result; the text is stored back into the record when the form saves.
#pragma once

#include "base/string.h"

class IConvertor;
class IValue;
class IView;

// The general text field; width in characters (0: the edit's own), lines
// above 1 give the multi-line edit.
IView* textView(string const& name, void* data, IConvertor* convertor, unsigned int width,
                unsigned int lines);
// A one-line text field that also publishes the edit's current text (a
// string) as its value, so listeners follow what the user types.
IView* stringView(string const& name, void* data, IConvertor* convertor, unsigned int width);
// A one-line text field over a 32-bit number that publishes the number: the
// stored one when filled, then each valid number typed. Its value listeners
// hear the filling and each committed edit, its typed changes
// (TYPED_CHANGES_ID) every number typed.
IView* numberTextView(string const& name, void* data, IConvertor* convertor, unsigned int width);
// A text field over a string whose edit masks every character.
IView* textEditView(string const& name, string* data);
// A text field over a password string: masked while the bool behind the
// flag is true, switched at once when it changes. The convertor validates,
// describes and gives hints; the text is stored unconverted.
IView* passwordEditView(string const& name, string* data, IConvertor* convertor, bool readOnly,
                        IValue* hideFlag);
