// Physical memory natively: what can still be allocated without swapping
// ("MemAvailable" in /proc/meminfo, else the free pages), what the machine
// has, and the limit of the control group the process runs in.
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

unsigned long long installedPhysicalMemory() {
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return UNKNOWN;
    return (unsigned long long)pages * (unsigned long long)pageSize;
}

namespace {

// The number in a control group's limit file; "max" and absent files are no
// limit.
unsigned long long limitInFile(char const* name) {
    FILE* file = fopen(name, "r");
    if (!file)
        return UNKNOWN;
    unsigned long long bytes = UNKNOWN;
    if (fscanf(file, "%llu", &bytes) != 1)
        bytes = UNKNOWN;
    fclose(file);
    return bytes;
}

} // namespace

unsigned long long processMemoryLimit() {
    // The unified hierarchy first, then the memory controller of the older
    // one, which writes a huge number for "no limit".
    unsigned long long unified = limitInFile("/sys/fs/cgroup/memory.max");
    unsigned long long older = limitInFile("/sys/fs/cgroup/memory/memory.limit_in_bytes");
    return unified < older ? unified : older;
}
