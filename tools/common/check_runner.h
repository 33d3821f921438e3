// The scaffolding of the end-to-end check programs: parse the command line
// (--case NAME, the program's own options and the login options), connect
// to the device, log in, start the named case under a watchdog, and end the
// program with the case's outcome line and exit code.
#pragma once

#include "base/string.h"

#include "common/login_options.h"

// A case a program runs once logged in.
struct CheckCase {
    char const* name;
    void (*start)();
};

// What sets one check program apart from the others.
struct CheckProgram {
    char const* usage;      // printed when the command line is not understood
    CheckCase const* cases; // the --case table; null for a program without one
    unsigned int caseCount;
    void (*start)(); // started after the login when there is no case table
    unsigned int watchdogMs;
    // Takes argv[i] (and its value, moving i) when it is one of the
    // program's own options; null when it has none.
    bool (*takeOption)(int argc, char** argv, int& i);
    // Whether the program's own options are complete; null when always.
    bool (*optionsComplete)();
    // Runs before the connection is made; may be null.
    void (*beforeConnect)();
    // Drops what the case holds when it ends; may be null.
    void (*cleanUp)();
    // Handles the connection going down with its text; null logs it and
    // fails the case after the listeners of the models had their turn.
    void (*onClosed)(string const& text);
};

// The device and account of the command line.
LoginOptions const& checkLogin();
// The name given with --case ("" when none).
char const* checkCase();
// Whether the case has ended.
bool checkFinished();
// Ends the case once: prints the line, cleans up and quits with the code.
void finishCheck(int code, string const& line);
// Runs the program; returns 1 when the command line is not understood.
int runChecks(int argc, char** argv, CheckProgram const& program);
