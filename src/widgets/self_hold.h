// Holding a widget through a call that may release it: a listener or a
// destroyed child may drop the last other reference meanwhile. A widget that
// nobody owns yet (count 0, just made) gets no hold and fires no events:
// releasing the hold, or an event about it, would destroy it under its maker.
#pragma once

#include "base/reference.h"

inline bool isOwned(IBase* object) {
    return object && object->refCount() > 0;
}

template <class T> Reference<T> holdWhileCalling(T* object) {
    return Reference<T>(isOwned(object) ? object : nullptr);
}
