// A broken toolkit invariant: the "ASSERT in" log line, then the fatal stop
// that the crash reporter catches, never the C library's assertion box.
#include "base/heap.h"
#include "uik/invariant.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

extern "C" void sayHowTheProcessStopped(int signal) {
    char const* text = fatalMessage();
    std::fprintf(stderr, "stopped by signal %d, fatal message: %s\n", signal, text ? text : "none");
    std::fflush(stderr);
    std::_Exit(3);
}

void failAnInvariant() {
    std::signal(SIGSEGV, sayHowTheProcessStopped);
    std::signal(SIGILL, sayHowTheProcessStopped);
    std::signal(SIGABRT, sayHowTheProcessStopped);
    toolkitAssert("uik/probe", 7);
}

TEST(ToolkitAssertDeathTest, LogsTheSourceAndEndsThroughTheFatalStop) {
    EXPECT_DEATH(failAnInvariant(), "ASSERT in uik/probe:7");
    EXPECT_DEATH(failAnInvariant(), "fatal message: toolkit invariant");
}

} // namespace
