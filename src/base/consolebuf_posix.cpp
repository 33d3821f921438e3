// The console buffer's handle natively: the standard output or standard error
// file descriptor, written with writeFully.
#include "base/fdwrite.h"
#include "base/stream.h"

#include <stdint.h>
#include <unistd.h>

namespace {

int descriptorOf(void* handle) {
    return static_cast<int>(reinterpret_cast<intptr_t>(handle));
}

} // namespace

consolebuf::consolebuf(unsigned int standardId) {
    int fd = -1;
    if (standardId == 0xFFFFFFF5u)
        fd = STDOUT_FILENO;
    else if (standardId == 0xFFFFFFF4u)
        fd = STDERR_FILENO;
    m_handle = reinterpret_cast<void*>(static_cast<intptr_t>(fd));
}

bool consolebuf::writeOut(char const* bytes, unsigned int n) {
    return writeFully(descriptorOf(m_handle), bytes, n);
}
