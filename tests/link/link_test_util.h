// Test aids of the link: a manual clock in place of the timer manager's,
// the log captured into a string, temporary files, a transport that records
// what it is given, and one that carries its bytes to a simulated device
// session in memory.
#pragma once

#include "base/stream.h"
#include "devsim/core/device_session.h"
#include "link/connection.h"
#include "link/handler.h"
#include "link/looper.h"
#include "uik/timer_manager.h"

#include "log_capture.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include <functional>
#include <string>
#include <vector>

namespace linktest {

// Timers armed while it lives run on a manual clock.
class ManualClock {
public:
    ManualClock() : m_old(getTimerManager()->getClock()) { getTimerManager()->setClock(&clock); }
    ~ManualClock() { getTimerManager()->setClock(m_old); }
    void advance(unsigned int ms) { clock.advance(ms); }
    ManualTimerClock clock;

private:
    ITimerClock* m_old;
};

// The log capture of all tests, under the name these tests use.
using ::LogCapture;

// A file name in the test's temporary folder.
inline std::string tempPath(char const* name) {
    return ::testing::TempDir() + name;
}

// The file's bytes; none when it cannot be read.
inline std::vector<unsigned char> readFile(std::string const& path) {
    std::vector<unsigned char> bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    int c;
    while ((c = fgetc(f)) != EOF)
        bytes.push_back(static_cast<unsigned char>(c));
    fclose(f);
    return bytes;
}

inline void writeFile(std::string const& path, std::vector<unsigned char> const& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f != nullptr) << path;
    if (!bytes.empty()) {
        EXPECT_EQ(bytes.size(), fwrite(bytes.data(), 1, bytes.size(), f));
    }
    fclose(f);
}

inline std::vector<unsigned char> bytes(vector<unsigned char> const& v) {
    return std::vector<unsigned char>(v.begin(), v.end());
}

inline std::vector<unsigned int> hops(vector<unsigned int> const& v) {
    return std::vector<unsigned int>(v.begin(), v.end());
}

inline std::vector<unsigned int> hopsOf(kx::message const& m, kx::u32_array_id key) {
    return hops(m.getU32Array(key));
}

// A transport without a socket: what is sent is framed into the output
// buffer, closes are counted, and states are reported as a transport would.
class FakeConnection : public Connection {
public:
    string getAddress() override { return "fake"; }
    unsigned int getPort() override { return 0; }
    void connect(string const&, unsigned int) override { setState(CONNECTION_UP, string()); }
    void close(bool, string const& reason) override {
        closes.push_back(std::string(reason.c_str()));
        closed = true;
        setState(CONNECTION_CLOSED, reason);
    }
    kx::message describe() override { return kx::message(); }
    void send(unsigned int channel, unsigned char const* data, unsigned int length) override {
        if (closed)
            return;
        payloads.push_back(std::vector<unsigned char>(data, data + length));
        sendFramed(channel, data, length);
    }
    void handOver(char const**, bool) override {}
    void attach(kx::message const&) override {}

    // Delivers bytes as a socket read would.
    void receive(std::vector<unsigned char> const& data) {
        inputBuffer().insert(inputBuffer().end(), data.data(), data.data() + data.size());
        demux();
    }

    std::vector<std::string> closes;
    std::vector<std::vector<unsigned char>> payloads;
    bool closed = false;
};

// A fake connection wired to a simulated device in memory: pump() carries
// the bytes both ways until neither side has more to say.
class DeviceLink : public FakeConnection {
public:
    explicit DeviceLink(devsim::DeviceConfig const& config) : device(config) {}

    // A graceful close sends what is pending first, as a socket's does; the
    // device's answers are never read.
    void close(bool graceful, string const& reason) override {
        vector<unsigned char>& out = outputBuffer();
        if (graceful && !closed && !out.empty()) {
            vector<unsigned char> sent(out);
            out.clear();
            device.receive(sent.data(), sent.size());
        }
        FakeConnection::close(graceful, reason);
    }

    void pump() {
        for (int round = 0; round < 50; ++round) {
            vector<unsigned char>& out = outputBuffer();
            bool moved = false;
            if (!out.empty() && !closed) {
                vector<unsigned char> sent(out);
                out.clear();
                device.receive(sent.data(), sent.size());
                moved = true;
            }
            vector<unsigned char> answer = device.takeOutput();
            if (!answer.empty() && !deaf && !closed) {
                receive(std::vector<unsigned char>(answer.begin(), answer.end()));
                moved = true;
            }
            if (device.wantsClose() && !closed)
                close(false, "peer closed connection");
            if (!moved)
                return;
        }
    }

    std::vector<std::string> deviceLog() {
        std::vector<std::string> lines;
        for (string const& line : device.takeLog())
            lines.push_back(line.c_str());
        return lines;
    }

    devsim::DeviceSession device;
    // Drops what the device says.
    bool deaf = false;
};

// Collects the events a listener receives.
class Recorder : public EventListener {
public:
    void onEvent(IBase* event) override {
        events.push_back(Reference<IBase>(event));
        if (action)
            action(event);
    }
    std::vector<Reference<IBase>> events;
    std::function<void(IBase*)> action;
};

inline kx::message messageOf(Reference<IBase> const& event) {
    return asMessageEvent(event.get())->getMessage();
}

} // namespace linktest
