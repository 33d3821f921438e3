// The provider names of the single-object models: the hops of the model's
// device path followed by a marker hop that says which kind of model it is,
// packed two bytes a hop. Object maps use the bare path.
#pragma once

#include "base/string.h"

unsigned int const HOLDER_MARKER = 0xFFFF;
unsigned int const ACTION_MARKER = 0xFFFE;
unsigned int const QUERY_MARKER = 0xFFFD;
unsigned int const DOIT_MARKER = 0xFFFC;
unsigned int const SETUP_MARKER = 0xFFFB;

// path: hops ended by 0xffffffff.
string modelProviderName(unsigned int const* path, unsigned int marker);
