// The heap bytes a record value holds beyond its own bytes: the blocks of
// its texts and lists, and what their elements hold in turn. An object's
// footprint adds these up for the values that allocate.
#pragma once

#include "base/string.h"
#include "base/vector.h"
#include "data/field_values.h"

#include <type_traits>

// A text's block, header and spare room included; nothing while it is empty.
inline unsigned long long heldBytes(string const& text) {
    unsigned int capacity = text.capacity();
    // The block keeps the length before the characters and a 0 after them.
    return capacity == 0 ? 0 : capacity + sizeof(unsigned int) + 1;
}

unsigned long long heldBytes(AddressValue const& value);
unsigned long long heldBytes(RawPair const& value);
unsigned long long heldBytes(NumberRangeList const& value);
unsigned long long heldBytes(RawListPair const& value);

// A list's block, and what elements that allocate hold; plain elements are
// not walked.
template <class T> unsigned long long heldBytes(vector<T> const& list) {
    unsigned long long bytes = list.byteCapacity();
    if constexpr (!std::is_trivially_copyable<T>::value) {
        for (unsigned int i = 0; i < list.size(); ++i)
            bytes += heldBytes(list[i]);
    }
    return bytes;
}

// Plain values hold nothing.
template <class T>
typename std::enable_if<std::is_trivially_copyable<T>::value, unsigned long long>::type
heldBytes(T const&) {
    return 0;
}
