// Two enumerations listed as one: the first's entries, then the second's.
// The union slot joins the value lists of its alternatives with it; the pair
// holders list a fixed head before a device list.
#pragma once

class IEnum;

// A new enumeration (count 0) holding a reference on each; a null one lists
// nothing. A value both list takes the first's name.
IEnum* combineEnums(IEnum* first, IEnum* second);
