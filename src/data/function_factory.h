// The object factory over a plain maker function, for models built without
// a descriptor type. With a selector key, the key's u32 value picks a
// subtype's maker, and the made object is left without id for the model to
// give it one.
#pragma once

#include "data/object.h"

unsigned int const NO_SELECTOR_KEY = 0xFFFFFFFFu;

// A new factory (count 0).
IObjectFactory* createFunctionObjectFactory(ObjectMaker maker, unsigned int selectorKey);
