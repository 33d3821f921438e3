// The console buffer's handle on Windows: a standard handle written with
// WriteFile.
#include "base/stream.h"

#include <windows.h>

consolebuf::consolebuf(unsigned int standardId) {
    m_handle = GetStdHandle(static_cast<DWORD>(standardId));
}

bool consolebuf::writeOut(char const* bytes, unsigned int n) {
    DWORD written = 0;
    if (m_handle == nullptr || m_handle == INVALID_HANDLE_VALUE)
        return false;
    return WriteFile(static_cast<HANDLE>(m_handle), bytes, n, &written, nullptr) && written == n;
}
