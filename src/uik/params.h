// The two parameters of a window message and a window procedure's result,
// as wide as a pointer on every build (32 bits in the program itself).
#pragma once

#include <stdint.h>

typedef uintptr_t WParam;
typedef intptr_t LParam;
