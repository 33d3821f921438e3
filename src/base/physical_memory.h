// The machine's physical memory and the process's own limit, from which
// the budget of what devices may make the program hold is set.
#pragma once

// Bytes of physical memory the machine has; all bits set when the system
// does not tell.
unsigned long long installedPhysicalMemory();
// The most memory the system lets this process take (a control group's or
// a job's limit); all bits set when it sets none.
unsigned long long processMemoryLimit();
