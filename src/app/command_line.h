// The program's arguments turned into the request message. The arguments
// arrive here already in UTF-8; what touches the system (whether an argument
// names an existing file, the request on standard input) comes in through
// CommandLineHost so the rules can be checked away from it.
#pragma once

#include "base/message.h"
#include "base/string.h"
#include "base/vector.h"

// An argument whose UTF-8 form is longer than this is refused, never cut.
unsigned int const MAX_ARGUMENT_BYTES = 1023;

class CommandLineHost {
public:
    // The full path of the file the argument names when it is an existing
    // file; false otherwise. full may stay empty when the path cannot be
    // worked out: nothing is stored then.
    virtual bool existingFile(string const& argument, string& full) = 0;
    // The request a parent wrote to standard input; empty on failure.
    virtual kx::message readParentRequest() = 0;

protected:
    ~CommandLineHost() {}
};

enum CommandLineOutcome {
    CommandLineParsed,
    CommandLineHelp,    // usage wanted: exit code 0
    CommandLineUnknown, // a fifth positional argument: exit code 1
    CommandLineTooLong, // an argument beyond MAX_ARGUMENT_BYTES: exit code 1
};

struct CommandLineResult {
    CommandLineOutcome outcome;
    string argument; // the refused argument
};

// Parses the arguments (the program's own name left out) into request.
// Stops at the first help option, unknown or over-long argument.
CommandLineResult parseCommandLine(vector<string> const& arguments, kx::message& request,
                                   CommandLineHost& host);

// The usage text, one line.
void writeUsage(ostream& out);
// The error line for a refused argument.
void writeRefusal(ostream& out, CommandLineResult const& result);
