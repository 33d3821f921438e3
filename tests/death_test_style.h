// The death-test style of tests whose parent may run threads: the child
// re-runs the test program (the threadsafe style), except under a user-mode
// emulator (the 32-bit build where this machine cannot run 32-bit code),
// which cannot start the program again; the child is forked there.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

inline void useRerunDeathTests() {
    GTEST_FLAG_SET(death_test_style, getenv("TOLVEX_EMULATED") ? "fast" : "threadsafe");
}
