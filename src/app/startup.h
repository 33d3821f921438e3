// What the program's entry does before any connection exists: the crash
// reporter, Winsock and the C library's random seed; then what every window
// relies on: keyboard navigation, tooltips, message boxes, the services'
// object provider and the object windows.
#pragma once

void startProgramServices();
void installWindowServices();
