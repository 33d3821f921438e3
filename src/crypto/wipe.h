// Clearing of secret bytes. A plain memset before a free may be removed by the
// optimiser; the empty assembly statement that takes the pointer and clobbers
// memory makes the stores observable, so they stay.
#pragma once

#include <stddef.h>
#include <string.h>

inline void secureWipe(void* p, size_t n) {
    // An empty vector's storage is null, which memset may not take.
    if (n == 0)
        return;
    memset(p, 0, n);
    __asm__ __volatile__("" : : "r"(p) : "memory");
}

// Wipes a buffer's bytes (a string or a byte vector: anything with data()
// and size()) when it leaves its scope, on every return: for a password
// kept in a local, or the bytes of a file that holds passwords.
template <class Buffer> class WipeOnExit {
public:
    explicit WipeOnExit(Buffer& buffer) : m_buffer(buffer) {}
    ~WipeOnExit() { secureWipe(m_buffer.data(), m_buffer.size()); }
    WipeOnExit(WipeOnExit const&) = delete;
    WipeOnExit& operator=(WipeOnExit const&) = delete;

private:
    Buffer& m_buffer;
};
