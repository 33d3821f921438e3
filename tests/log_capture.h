// The log stream's output, collected while a LogCapture lives, for tests that
// check the log lines a behaviour writes.
#pragma once

#include "base/stream.h"

#include <string>
#include <vector>

class LogCapture {
public:
    // Saves the stream's current buffer and state before pointing it at the capture buffer, so the
    // destructor can put both back; copying is deleted, so only one object ever restores them.
    LogCapture() : m_previous(logStream.rdbuf()), m_previousState(logStream.rdstate()) {
        logStream.init(&m_buffer);
    }
    ~LogCapture() {
        logStream.init(m_previous);
        logStream.clear(m_previousState);
    }
    LogCapture(LogCapture const&) = delete;
    LogCapture& operator=(LogCapture const&) = delete;

    std::string text() const {
        string all = m_buffer.str();
        // Built from data and size, so zero bytes inside the captured text are kept.
        return std::string(all.data(), all.size());
    }
    bool contains(char const* part) const { return text().find(part) != std::string::npos; }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::string all = text();
        size_t start = 0;
        // Splits on '\n' only, and text after the last newline is left out: "a\nb" gives just
        // {"a"}.
        for (size_t nl; (nl = all.find('\n', start)) != std::string::npos; start = nl + 1)
            out.push_back(all.substr(start, nl - start));
        return out;
    }
    // Empties what has been captured; the stream stays redirected.
    void clear() { m_buffer.str(string()); }

private:
    stringbuf m_buffer{string(), ios::out};
    streambuf* m_previous;
    unsigned int m_previousState;
};
