// The start-up steps the program's entry calls that other parts of the
// program provide: the descriptor cache housekeeping, neighbour discovery,
// the updater and the connect window.
#pragma once

// The descriptor cache housekeeping, tidyDescriptorCache, lives there.
#include "app/descriptor_cache.h"
#include "base/geometry.h"
#include "base/message.h"

// Neighbour discovery (handler 3, app/discovery_win.cpp).
void createDiscovery();
// Lets neighbour discovery go while a session runs in this process.
void releaseDiscovery();
// The updater handler (handler 4, app/updater.h); the connect window's end
// releases it.
void createUpdater();
void releaseUpdater();

// Makes the connect window the main window, builds its content and menus and
// installs it as the loop's message hook; false when there is none.
bool buildConnectWindow();
// Shows it at the saved placement (position (0, 0): no move) and hands it
// the request, then offers to replace a settings file that did not read
// whole.
void showConnectWindow(Point const& position, kx::message const& request);
// The connect window's start, as the program starts without a session: the
// descriptor cache tidied, the local handlers, neighbour discovery and the
// updater made, the window built, the settings loaded and the window shown
// with the request (its placement from the request's position); false when
// no connect window could be built.
bool startConnectWindow(kx::message const& request);
// Where the settings file did not read whole: asks once whether to replace
// it. Yes keeps it beside under another name and saves the settings anew;
// No leaves it, and the automatic save then does not write over it.
void offerToReplaceUnreadSettings();
