// Helpers for the container tests: whether the heap reports exact block
// sizes, and death-test hooks that print the fatal-message slot when the
// process is stopped.
#pragma once

#include "base/heap.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// True when the usable size of a block is what was asked for (the sanitizer
// heap and the Windows C runtime), so capacities can be checked exactly.
inline bool heapReportsExactSizes() {
    void* probe = std::calloc(1, 3);
    bool exact = blockSize(probe) == 3;
    std::free(probe);
    return exact;
}

extern "C" inline void printFatalMessageAndExit(int) {
    char const* text = fatalMessage();
    if (text)
        std::fwrite(text, 1, std::strlen(text), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::_Exit(3);
}

// Installed inside a death test, before the statement that stops the process.
inline void reportFatalMessageOnStop() {
    std::signal(SIGSEGV, printFatalMessageAndExit);
    std::signal(SIGILL, printFatalMessageAndExit);
    std::signal(SIGABRT, printFatalMessageAndExit);
}
