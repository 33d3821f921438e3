// The "active" view: the form field of an object's active state. It has no
// widget; it reads as being edited while the object is inactive, so that a
// form refresh leaves an inactive object's fields as they stand.
#pragma once

class IView;

// A new view (count 0) over the state byte.
IView* activeFlagView(unsigned char const* active);
