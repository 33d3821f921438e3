// Physical memory natively: what the machine has, and the limit of the
// control group the process runs in.
#include "base/physical_memory.h"

#include <stdio.h>
#include <unistd.h>

namespace {

unsigned long long const UNKNOWN = ~0ull;

} // namespace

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
