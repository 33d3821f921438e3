// Physical memory from the system's memory status (what is installed), and
// the memory limit of the job the process runs in.
#include "base/physical_memory.h"

#include <windows.h>

unsigned long long installedPhysicalMemory() {
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status))
        return ~0ull;
    return status.ullTotalPhys;
}

unsigned long long processMemoryLimit() {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits;
    ZeroMemory(&limits, sizeof limits);
    if (!QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &limits,
                                   sizeof limits, nullptr))
        return ~0ull;
    unsigned long long limit = ~0ull;
    DWORD flags = limits.BasicLimitInformation.LimitFlags;
    if ((flags & JOB_OBJECT_LIMIT_PROCESS_MEMORY) && limits.ProcessMemoryLimit < limit)
        limit = limits.ProcessMemoryLimit;
    if ((flags & JOB_OBJECT_LIMIT_JOB_MEMORY) && limits.JobMemoryLimit < limit)
        limit = limits.JobMemoryLimit;
    return limit;
}
