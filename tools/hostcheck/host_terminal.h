// The test host's terminal cases: terminal windows opened as the launcher
// and the descriptors open them, driven by posted keys and their context
// menu, against the simulated device's terminal service.
//
// terminal reads the first screen back with Copy Screen (each row with its
// number; screenshot terminal-first.png), types a line and reads it back
// with Copy All, runs the colour and line-drawing screens, the full-screen
// program (resized while it runs, read back with Copy Screen, screenshot
// terminal-fullscreen.png, left with "q"), opens a second console that the
// device ends ("exit") and closes the first with Ctrl+D. terminal_refused
// opens a console the device refuses and reports the error box.
// terminal_ssh opens an SSH window and saves the session; terminal_reopen
// reopens it after the next login. terminal_v6 opens a Telnet window to an
// IPv6 target scoped by an interface's name.
#pragma once

class IMDIWorkspace;
class IWindowHost;
struct HWND__;

bool isTerminalCase(char const* name);
// Takes --term-shots FOLDER and --term-rounds N.
bool takeTerminalOption(int argc, char** argv, int& i);

struct TerminalHost {
    IWindowHost* windowHost;
    IMDIWorkspace* workspace;
    HWND__* top;
    bool (*saveSession)();
};

// Registers the provider "terminal", starts the window manager (with the
// loaded session for terminal_reopen) and runs the case named by --case.
void runTerminalCase(TerminalHost const& host);
