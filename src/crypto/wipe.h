// Clearing of secret bytes. A plain memset before a free may be removed by the
// optimiser; the empty assembly statement that takes the pointer and clobbers
// memory makes the stores observable, so they stay.
#pragma once

#include <stddef.h>
#include <string.h>

inline void secureWipe(void* p, size_t n) {
    memset(p, 0, n);
    __asm__ __volatile__("" : : "r"(p) : "memory");
}
