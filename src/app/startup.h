// What the program's entry does before any connection exists: the crash
// reporter, Winsock and the C library's random seed.
#pragma once

void startProgramServices();
