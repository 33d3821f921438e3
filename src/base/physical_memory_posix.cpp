// Available physical memory natively: the kernel's estimate of what can be
// allocated without swapping ("MemAvailable" in /proc/meminfo), else the
// free pages.
#include "base/physical_memory.h"

#include <stdio.h>
#include <unistd.h>

namespace {

unsigned long long const UNKNOWN = ~0ull;
unsigned long long const KIB = 1024;

unsigned long long meminfoAvailable() {
    FILE* file = fopen("/proc/meminfo", "r");
    if (!file)
        return UNKNOWN;
    char line[128];
    unsigned long long kib = 0;
    bool found = false;
    while (!found && fgets(line, sizeof line, file))
        found = sscanf(line, "MemAvailable: %llu kB", &kib) == 1;
    fclose(file);
    return found ? kib * KIB : UNKNOWN;
}

} // namespace

unsigned long long availablePhysicalMemory() {
    unsigned long long fromMeminfo = meminfoAvailable();
    if (fromMeminfo != UNKNOWN)
        return fromMeminfo;
    long pages = sysconf(_SC_AVPHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return UNKNOWN;
    return (unsigned long long)pages * (unsigned long long)pageSize;
}
