// progcheck's parent role: a logged-in session handed to the program as a
// child process, which starts it without the connect window.
#pragma once

#include <windows.h>

#include <string>

struct HandOver {
    std::string program;
    std::string host;
    unsigned int port;
    std::string user, password;
    bool legacy; // the legacy secure layer and its challenge login
    HANDLE log;  // the child's output, inheritable
};

// Logs in, fetches "list", starts "PROGRAM -" and writes it the session's
// request. False, with the reason, when a step failed.
bool handOverToProgram(HandOver const& handOver, PROCESS_INFORMATION& child, std::string& failure);
