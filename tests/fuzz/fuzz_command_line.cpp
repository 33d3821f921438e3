// Feeds arbitrary argument lists to the argument parser: the input is split
// at NUL bytes into UTF-8 arguments; arguments that begin with "F" count as
// existing files, and "-" reads a fixed parent request. Whatever the parser
// does, it ends with one of its outcomes and a request that writes out.
#include "app/command_line.h"
#include "app/request.h"
#include "log_capture.h"

#include <stddef.h>
#include <stdint.h>

namespace {

class FakeHost : public CommandLineHost {
public:
    bool existingFile(string const& argument, string& full) override {
        if (argument.empty() || argument[0] != 'F')
            return false;
        if (argument.size() > 1 && argument[1] == '!')
            return true; // a file whose full path cannot be worked out
        full = "C:\\" + argument;
        return true;
    }
    kx::message readParentRequest() override {
        kx::message m;
        m.setString(req::REQ_PASSWORD, "parent-secret");
        return m;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size > 8192)
        return 0;
    vector<string> arguments;
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == 0) {
            arguments.push_back(
                string(reinterpret_cast<char const*>(data) + start, (unsigned int)(i - start)));
            start = i + 1;
        }
    }
    LogCapture log;
    FakeHost host;
    kx::message request;
    CommandLineResult r = parseCommandLine(arguments, request, host);
    if (r.outcome == CommandLineTooLong && r.argument.size() <= MAX_ARGUMENT_BYTES)
        __builtin_trap();
    if (r.outcome == CommandLineParsed && !r.argument.empty())
        __builtin_trap();
    if (log.contains("parent-secret"))
        __builtin_trap();
    vector<unsigned char> bytes;
    request.flatten(bytes);
    ostringstream out;
    writeRefusal(out, r);
    return 0;
}
