// Terminal windows: MDI panes holding one terminal widget connected to a
// session of the device's terminal service (the console, or a session the
// device opens onward to another host or instance). They open through the
// object provider "terminal" (which reopens saved ones after a login) and
// from the terminal containers of the device's descriptors.
#pragma once

#include "base/message.h"

// Registers the provider "terminal" once per process and makes it the
// descriptors' terminal opener.
void registerTerminalProvider();
// Drops the process's reference to the provider, which unregisters it.
void releaseTerminalProvider();

// Opens a new terminal window for the open parameters (keys in
// app/terminal_target.h).
void openTerminal(kx::message const& params);

// Measurements only: called each time device output has been written to a
// terminal window's screen (whose changed cells the widget paints at once).
typedef void (*TerminalOutputHook)();
void setTerminalOutputHook(TerminalOutputHook hook);
