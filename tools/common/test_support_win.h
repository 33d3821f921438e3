// Windows helpers shared by the program's Windows tests and the end-to-end
// check programs: reading a whole file, a fresh scratch folder, pointing the
// user's "AppData" value elsewhere for a while, and starting a program with
// its output in a file and a request record on its standard input pipe.
#pragma once

#include <windows.h>

#include "base/message.h"

#include <string>

namespace wintest {

// The path with its forward slashes turned into backslashes.
std::string windowsPath(std::string path);

// The file's whole contents; empty when it cannot be opened.
std::string readFile(std::string const& path);

// Makes and returns a folder in the temporary folder named after the
// caller, the process and the moment, so no earlier run's files are in it.
std::string tempFolder(char const* name);

// Sets (or with null removes) the user's "AppData" value while it lives,
// then puts back what was there before.
class AppDataValue {
public:
    explicit AppDataValue(char const* value);
    ~AppDataValue();
    AppDataValue(AppDataValue const&) = delete;
    AppDataValue& operator=(AppDataValue const&) = delete;

private:
    void set(char const* value);
    HKEY m_key = nullptr;
    bool m_had = false;
    std::string m_old;
};

// A file handle the child inherits, created empty for writing.
HANDLE inheritableFile(std::string const& path);

// Starts the program with the command line, its standard output and error
// going to outName and its standard input the read end of a pipe of
// pipeSize bytes; input receives the write end, which the caller writes and
// closes. False when it could not start (input is
// then closed and null).
bool startPiped(std::string const& program, std::string commandLine, std::string const& outName,
                PROCESS_INFORMATION& child, HANDLE& input, DWORD pipeSize = 1 << 20);

// The request record as a parent writes it to a child's standard input: a
// 32-bit length, then the flattened message.
std::string requestRecord(kx::message const& request);

} // namespace wintest
