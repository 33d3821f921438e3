// The command line of a self-update step. The updater starts the new program
// file with "\c <target>" (copy it over the target) and the copy starts the
// target with "\d <path>" (delete the file that started it). Both remove or
// replace a file, so only these exact mode words, a single blank and a path
// make a step: "\config.cdb" is a file to open, never a copy.
#pragma once

#include "base/string.h"

enum UpdateStep {
    // Not a step: the line holds the program's ordinary arguments.
    UPDATE_STEP_NONE,
    UPDATE_STEP_COPY,
    UPDATE_STEP_CLEAN_UP,
    // A mode word without its path: the process ends with an error.
    UPDATE_STEP_REFUSED,
};

// The step the command line asks for, and its path.
UpdateStep readUpdateStep(char const* commandLine, string& path);
