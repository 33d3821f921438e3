// Clearing of secret bytes. A plain memset before a free may be removed by the
// optimiser; writing through a volatile pointer keeps the stores.
#pragma once

#include <stddef.h>

inline void secureWipe(void* p, size_t n) {
    volatile unsigned char* b = static_cast<volatile unsigned char*>(p);
    while (n--)
        *b++ = 0;
}
