// The running copies of a program file: what the copy step of an update
// tells the user when the file it must replace is still in use, so that
// the user can close the copies it names.
#pragma once

#include "base/string.h"
#include "base/vector.h"

struct ProgramCopy {
    unsigned int process;
    // The title of its first visible window; empty when it shows none.
    string window;
};

// The processes other than this one that run the program file at path.
vector<ProgramCopy> findProgramCopies(string const& path);

// The question's text: the copies that hold the file, one a line, or that
// another program holds it when there are none.
string programCopiesText(vector<ProgramCopy> const& copies);
