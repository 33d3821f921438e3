// The console buffer on Windows: batching into writes on the standard output
// handle, and silence after the handle refuses them.
#include "base/stream.h"

#include <gtest/gtest.h>

#include <string>
#include <windows.h>

namespace {

// Points the standard output handle at a pipe for the life of the object.
class CapturedOutput {
public:
    // The handle in place now is kept so the destructor can restore it.
    CapturedOutput() : m_saved(GetStdHandle(STD_OUTPUT_HANDLE)) {
        // A pipe of 1 << 16 = 65536 bytes holds everything these tests write, so a write never
        // waits for a reader.
        EXPECT_TRUE(CreatePipe(&m_read, &m_write, nullptr, 1 << 16));
        SetStdHandle(STD_OUTPUT_HANDLE, m_write);
    }
    ~CapturedOutput() {
        SetStdHandle(STD_OUTPUT_HANDLE, m_saved);
        CloseHandle(m_read);
        CloseHandle(m_write);
    }
    // PeekNamedPipe checks for pending bytes first, so ReadFile is only called when something is
    // there to read and never waits on an empty pipe.
    std::string take() {
        std::string out;
        DWORD available = 0;
        while (PeekNamedPipe(m_read, nullptr, 0, nullptr, &available, nullptr) && available) {
            char chunk[512];
            DWORD got = 0;
            // A failed or empty read ends the loop rather than spinning.
            if (!ReadFile(m_read, chunk, sizeof chunk, &got, nullptr) || got == 0)
                break;
            out.append(chunk, got);
        }
        return out;
    }

private:
    HANDLE m_saved;
    HANDLE m_read = nullptr;
    HANDLE m_write = nullptr;
};

TEST(ConsoleBuffer, BatchesUntilFullOrFlushed) {
    // The capture is set up before the buffer is made, so the standard output handle already leads
    // to the pipe.
    CapturedOutput captured;
    consolebuf buffer(static_cast<unsigned int>(STD_OUTPUT_HANDLE));
    ostream out(&buffer);
    std::string line(200, 'a');
    out << line.c_str();
    EXPECT_EQ("", captured.take()) << "nothing leaves before 255 bytes gather";
    out << line.c_str();
    // This is the same arithmetic as the descriptor version: 255 buffered bytes plus the
    // overflowing one go out, and 144 stay for endl.
    EXPECT_EQ(256u, captured.take().size()) << "255 buffered bytes and the one that overflowed";
    out << "end" << endl;
    EXPECT_EQ(std::string(144, 'a') + "end\n", captured.take());
    EXPECT_TRUE(out.good());
}

TEST(ConsoleBuffer, AnInvalidHandleMakesTheStreamBadAtTheFirstFlush) {
    HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
    // The buffer is built while the standard output handle is invalid, and the good handle is
    // restored right after. The test still expects the stream to fail, so the buffer keeps the
    // handle it found when it was built.
    SetStdHandle(STD_OUTPUT_HANDLE, INVALID_HANDLE_VALUE);
    consolebuf buffer(static_cast<unsigned int>(STD_OUTPUT_HANDLE));
    SetStdHandle(STD_OUTPUT_HANDLE, saved);
    ostream out(&buffer);
    out << "text";
    EXPECT_TRUE(out.good());
    out << endl;
    EXPECT_TRUE(out.bad());
    out << "more" << endl;
    EXPECT_TRUE(out.bad());
}

} // namespace
