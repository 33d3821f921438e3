// The argument rules (see command_line.h).
#include "app/command_line.h"

#include "app/request.h"
#include "base/stream.h"

namespace {

bool isHelp(string const& a) {
    return a == "--help" || a == "-?" || a == "-h";
}

// Stores a positional argument by its position; false for a fifth one.
bool storePositional(string const& a, unsigned int& position, kx::message& request,
                     CommandLineHost& host) {
    // position counts the positionals stored so far and picks the field: "host user pass sess"
    // fills connect-to, login, password and session, and a fifth positional reaches default and is
    // refused as unknown.
    switch (position) {
    case 0: {
        string full;
        if (host.existingFile(a, full)) {
            if (!full.empty())
                request.setString(req::REQ_OPEN_FILE, full);
            // position is not advanced, so in "notes.txt host" the file is opened and "host" still
            // becomes the connect-to address.
            return true; // a file takes no position
        }
        request.setString(req::REQ_CONNECT_TO, a);
        break;
    }
    case 1:
        request.setString(req::REQ_LOGIN, a);
        break;
    case 2:
        request.setString(req::REQ_PASSWORD, a);
        break;
    case 3:
        request.setString(req::REQ_SESSION, a);
        break;
    default:
        return false;
    }
    ++position;
    return true;
}

void setAgent(string const& address, kx::message& request) {
    kx::message agent;
    agent.setString(req::REQ_CONNECT_TO, address);
    request.setMessage(req::REQ_PELUX_AGENT, agent);
}

} // namespace

CommandLineResult parseCommandLine(vector<string> const& arguments, kx::message& request,
                                   CommandLineHost& host) {
    unsigned int position = 0;
    bool agentNext = false;
    // Each argument's length is checked first, so an over-long argument is refused even when a
    // later one is "--help".
    for (unsigned int i = 0; i < arguments.size(); ++i) {
        string const& a = arguments[i];
        if (a.size() > MAX_ARGUMENT_BYTES)
            return CommandLineResult{CommandLineTooLong, a};
        // Everything after "--" goes into the descriptors verbatim, options included; each is
        // still length-checked, and the loop ends here.
        if (a == "--") {
            vector<string> rest;
            for (unsigned int j = i + 1; j < arguments.size(); ++j) {
                if (arguments[j].size() > MAX_ARGUMENT_BYTES)
                    return CommandLineResult{CommandLineTooLong, arguments[j]};
                rest.push_back(arguments[j]);
            }
            request.setStringArray(req::REQ_DESCRIPTORS, rest);
            break;
        }
        if (a == "-") {
            // The parent's request replaces the whole message, so whatever earlier arguments
            // stored is lost, while later ones add to it.
            request = host.readParentRequest();
            logStream << "recvd:" << endl;
            dumpRequest(logStream, request);
        } else if (isHelp(a)) {
            return CommandLineResult{CommandLineHelp, string()};
        } else if (a == "--nosecure") {
            request.setBool(req::REQ_SECURE, false);
        } else if (a == "--pelux") {
            agentNext = true;
        } else if (agentNext) {
            setAgent(a, request);
            agentNext = false;
        } else if (!storePositional(a, position, request, host)) {
            return CommandLineResult{CommandLineUnknown, a};
        }
    }
    return CommandLineResult{CommandLineParsed, string()};
}

void writeUsage(ostream& out) {
    out << "usage: tolvex "
        << "[--pelux <pelux>] "
        << "[<connect-to> [<login> [<password> [<session>]]]]" << endl;
}

void writeRefusal(ostream& out, CommandLineResult const& result) {
    if (result.outcome == CommandLineTooLong)
        out << "argument too long - " << result.argument.substr(0, 64) << "..." << endl;
    else
        out << "unknown argument - " << result.argument << endl;
}
