// The descriptor files the connected device offers, by base name (the file
// name cut at its last "."): descriptors ask for one with an "addon"
// predicate. The descriptor loader sets the names once it has read the
// device's file list; until then there are none.
#pragma once

#include "base/string.h"
#include "base/vector.h"

// Replaces the set of base names.
void setAddonNames(vector<string> const& baseNames);
// True when the device listed a descriptor file of this base name (exact,
// case-sensitive).
bool hasAddon(string const& name);
