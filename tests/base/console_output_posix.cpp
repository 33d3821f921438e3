// The console buffer natively: batching into 256-byte writes on the standard
// output descriptor, and silence after a refused write.
#include "base/stream.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// Points the standard output at a pipe for the life of the object.
class CapturedOutput {
public:
    // Flushing stdio first keeps output the C library already buffered from landing in the pipe.
    CapturedOutput() {
        fflush(stdout);
        EXPECT_EQ(0, pipe(m_pipe));
        // A non-blocking read end makes take() stop as soon as the pipe is empty instead of
        // waiting for more.
        fcntl(m_pipe[0], F_SETFL, O_NONBLOCK);
        // The original descriptor is kept so the destructor can put it back before the pipe is
        // closed.
        m_saved = dup(STDOUT_FILENO);
        dup2(m_pipe[1], STDOUT_FILENO);
    }
    ~CapturedOutput() {
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
        close(m_pipe[0]);
        close(m_pipe[1]);
    }
    std::string take() {
        std::string out;
        char chunk[512];
        for (ssize_t n; (n = read(m_pipe[0], chunk, sizeof chunk)) > 0;)
            out.append(chunk, static_cast<size_t>(n));
        return out;
    }

private:
    int m_pipe[2];
    int m_saved;
};

TEST(ConsoleBuffer, BatchesUntilFullOrFlushed) {
    CapturedOutput captured;
    consolebuf buffer(0xFFFFFFF5u);
    ostream out(&buffer);
    std::string line(200, 'a');
    out << line.c_str();
    // 200 bytes are fewer than the 255 the buffer holds, so no write happens yet.
    EXPECT_EQ("", captured.take()) << "nothing leaves before 255 bytes gather";
    out << line.c_str();
    // 400 bytes have gone in: the buffer fills at 255, and the 256th byte triggers one write of
    // 256, leaving 144 buffered.
    EXPECT_EQ(256u, captured.take().size()) << "255 buffered bytes and the one that overflowed";
    out << "end" << endl;
    // endl flushes the 144 leftover bytes together with end and its newline.
    EXPECT_EQ(std::string(144, 'a') + "end\n", captured.take());
    EXPECT_TRUE(out.good());
    out << "pending";
    // pubsync empties the buffer without needing a newline.
    buffer.pubsync();
    EXPECT_EQ("pending", captured.take());
}

TEST(ConsoleBuffer, AnInvalidHandleMakesTheStreamBadAtTheFirstFlush) {
    consolebuf buffer(0);
    ostream out(&buffer);
    out << "text";
    // Buffered text reaches no handle yet, so the stream stays good until endl flushes it.
    EXPECT_TRUE(out.good());
    out << endl;
    EXPECT_TRUE(out.bad());
    // Once bad, later output leaves the stream bad.
    out << "more" << endl;
    EXPECT_TRUE(out.bad());
}

} // namespace
