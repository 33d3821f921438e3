// The start-up steps that the device link and the windows need (see
// startup.h).
#include <winsock2.h>
#include <windows.h>

#include "app/startup.h"
#include "gen/service.h"
#include "link/crash_handler.h"
#include "objwin/object_producer.h"
#include "uik/keynav.h"
#include "uik/tooltip.h"
#include "widgets/message_box.h"

#include <stdlib.h>

void startProgramServices() {
    installCrashHandler();
    WSADATA data;
    WSAStartup(MAKEWORD(1, 1), &data);
    // The MAC transport's session id and the legacy layer come from rand;
    // session secrets and frame IVs never do.
    srand(GetTickCount());
}

void installWindowServices() {
    installKeyNavigation();
    installTooltipTracker();
    installMessageBoxes();
    registerServiceProvider();
    installObjectWindows();
}
