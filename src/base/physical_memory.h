// The machine's physical memory that a process may still take: memory that
// is free or that the system can reclaim without writing to its page file.
// A 64-bit process whose system overcommits memory gets every heap block it
// asks for, so growth driven by outside input (a table without end) asks
// this as well as the heap before each step.
#pragma once

// Bytes of physical memory available now; all bits set when the system does
// not tell.
unsigned long long availablePhysicalMemory();
// Bytes of physical memory the machine has; all bits set when the system
// does not tell.
unsigned long long installedPhysicalMemory();
// The most memory the system lets this process take (a control group's or
// a job's limit); all bits set when it sets none.
unsigned long long processMemoryLimit();
