// What the fuzz targets share: a connection that goes nowhere, whose input
// buffer a target fills with device bytes, one run's link around it, and a
// log silenced for the whole run where what the code under test logs would
// only slow the search.
#pragma once

#include "base/stream.h"
#include "link/connection.h"
#include "link/looper.h"

#include "log_capture.h"

class NullConnection : public Connection {
public:
    string getAddress() override { return string(); }
    unsigned int getPort() override { return 0; }
    void connect(string const&, unsigned int) override {}
    void close(bool, string const&) override { closed = true; }
    kx::message describe() override { return kx::message(); }
    void send(unsigned int, unsigned char const*, unsigned int) override {}
    void handOver(char const**, bool) override {}
    void attach(kx::message const&) override {}
    bool closed = false;
};

// One run over the link: the log captured, a null connection made the
// current one, and the looper and the connection released at its end.
struct FuzzLink {
    FuzzLink() : connection(new NullConnection) { setCurrentConnection(connection); }
    ~FuzzLink() {
        releaseLooper();
        releaseConnection();
    }
    LogCapture log;
    Reference<NullConnection> connection;
};

// Puts the log stream in a failed state once, on the first input.
inline void silenceLog() {
    static bool quiet = false;
    if (!quiet) {
        logStream.setstate(ios::badbit);
        quiet = true;
    }
}
