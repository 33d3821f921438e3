// Available physical memory from the system's memory status (free, standby
// and zeroed pages: what it can give without the page file).
#include "base/physical_memory.h"

#include <windows.h>

unsigned long long availablePhysicalMemory() {
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status))
        return ~0ull;
    return status.ullAvailPhys;
}
