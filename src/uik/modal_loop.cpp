// The count of the program's modal loops (see modal_loop.h); the message
// loop runs on one thread only.
#include "uik/modal_loop.h"

namespace {

unsigned int g_depth = 0;

} // namespace

ModalLoop::ModalLoop() {
    ++g_depth;
}

ModalLoop::~ModalLoop() {
    --g_depth;
}

bool inModalLoop() {
    return g_depth > 0;
}
