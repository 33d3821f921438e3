// The console buffer's final flush and the process's log and error streams.
// The handle is reached through consolebuf_win.cpp or its native counterpart.
#include "base/stream.h"

consolebuf::~consolebuf() {
    flushBuffer();
}

namespace {

// The streams are made before any other static object of the program, so
// those may log from their constructors and destructors alike. Their buffers
// are never destroyed; the keeper below, made first and so gone last, flushes
// what the last lines left in them.
consolebuf* g_logBuffer;
consolebuf* g_errorBuffer;

struct PendingOutputKeeper {
    ~PendingOutputKeeper() {
        if (g_errorBuffer)
            g_errorBuffer->pubsync();
        if (g_logBuffer)
            g_logBuffer->pubsync();
    }
};

consolebuf* makeBuffer(consolebuf*& slot, unsigned int standardId) {
    slot = new consolebuf(standardId);
    return slot;
}

__attribute__((init_priority(101))) PendingOutputKeeper g_keeper;

} // namespace

__attribute__((init_priority(101))) ostream logStream(makeBuffer(g_logBuffer, 0xFFFFFFF5u));
__attribute__((init_priority(101))) ostream errorStream(makeBuffer(g_errorBuffer, 0xFFFFFFF4u));
