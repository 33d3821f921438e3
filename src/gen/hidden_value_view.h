// The hidden value view: the form field of a slot that shows nothing (a
// nonpublic value, or a kind without an editor). It has no caption and no
// widget; it only publishes the value's address to the form's other parts
// (value lists, conditions) and tells them when the form reloads.
#pragma once

class IView;

// A new view (count 0) over the value's address in the record.
IView* hiddenValueView(void* value);
