// The hand-over record: its byte layout, reads split anywhere, and the
// records a reader must refuse.
#include "link/handover_record.h"
#include "log_capture.h"

#include <gtest/gtest.h>

#include <string.h>

namespace {

kx::string_id const NAME(0x200003e8);
kx::raw_id const BLOB(0x300003fe);

// Hands out the bytes in pieces of the given sizes (the last size repeats),
// then the end, or a failure with code 109 when failAtEnd.
class SplitSource : public RecordSource {
public:
    // `pieces` must not be empty, because read() falls back to its last entry.
    SplitSource(vector<unsigned char> bytes, std::vector<unsigned int> pieces,
                bool failAtEnd = false)
        : m_bytes(bytes), m_pieces(pieces), m_failAtEnd(failAtEnd) {}
    // After the last byte, every call gives the end (0). With failAtEnd it gives -1 with error 109
    // instead, so a reader that asks again past the end sees the same result.
    int read(void* out, unsigned int n, unsigned int& error) override {
        if (m_at == m_bytes.size()) {
            if (m_failAtEnd) {
                error = 109;
                return -1;
            }
            return 0;
        }
        // Calls past the list reuse its last size. With pieces {first, rest}, the first read
        // yields at most `first` bytes and every later one at most `rest`.
        unsigned int piece = m_pieces[m_call < m_pieces.size() ? m_call : m_pieces.size() - 1];
        ++m_call;
        // Bounded by the caller's request, the piece size and what remains, so a read never runs
        // past the bytes.
        unsigned int k = std::min({n, piece, m_bytes.size() - m_at});
        memcpy(out, m_bytes.data() + m_at, k);
        m_at += k;
        return (int)k;
    }

private:
    vector<unsigned char> m_bytes;
    std::vector<unsigned int> m_pieces;
    bool m_failAtEnd;
    unsigned int m_at = 0, m_call = 0;
};

// Takes at most `room` bytes in pieces of at most `piece`, then fails or
// takes no more.
class LimitedSink : public RecordSink {
public:
    LimitedSink(unsigned int room, unsigned int piece, bool failWhenFull)
        : m_room(room), m_piece(piece), m_fail(failWhenFull) {}
    int write(void const* bytes, unsigned int n, unsigned int& error) override {
        // Room left is `m_room` minus what is already taken. Once it reaches 0, `k` is 0: the sink
        // fails with 232 when m_fail is set, and otherwise returns 0, taking nothing.
        unsigned int k = std::min({n, m_piece, m_room - (unsigned int)out.size()});
        if (k == 0 && m_fail) {
            error = 232;
            return -1;
        }
        unsigned char const* p = static_cast<unsigned char const*>(bytes);
        out.insert(out.end(), p, p + k);
        return (int)k;
    }
    vector<unsigned char> out;

private:
    unsigned int m_room, m_piece;
    bool m_fail;
};

// Tries raw-field sizes from 0 upward, flattening each message, and returns the first whose body
// is exactly `size` bytes. If none matches, it adds a test failure and returns an empty message.
kx::message sampleOfBodySize(unsigned int size) {
    // Grow a raw field until the body has the wanted size.
    for (unsigned int raw = 0; raw < size; ++raw) {
        kx::message m;
        m.setString(NAME, "router");
        m.setRaw(BLOB, vector<unsigned char>(raw, 0x5a));
        vector<unsigned char> body;
        m.flatten(body);
        if (body.size() == size)
            return m;
    }
    ADD_FAILURE() << "no message of " << size << " bytes";
    return kx::message();
}

vector<unsigned char> recordOf(kx::message const& m) {
    // Room and piece of 1 GiB take any sample record in one write. Failing when full makes any
    // shortfall show as a false result.
    LimitedSink sink(1u << 30, 1u << 30, true);
    EXPECT_TRUE(writeHandOverRecord(sink, m));
    return sink.out;
}

TEST(HandOverRecord, LengthIsLittleEndianBeforeTheBody) {
    kx::message m = sampleOfBodySize(300);
    vector<unsigned char> record = recordOf(m);
    // 304 is the 4-byte length plus the 300-byte body. 300 is 0x012C, stored low byte first as 2C
    // 01 00 00.
    ASSERT_EQ(304u, record.size());
    EXPECT_EQ(0x2c, record[0]);
    EXPECT_EQ(0x01, record[1]);
    EXPECT_EQ(0x00, record[2]);
    EXPECT_EQ(0x00, record[3]);
    vector<unsigned char> body;
    m.flatten(body);
    EXPECT_EQ(0, memcmp(body.data(), record.data() + 4, 300));
}

TEST(HandOverRecord, EverySplitOfTheReadsGivesTheSameRequest) {
    kx::message m = sampleOfBodySize(300);
    vector<unsigned char> record = recordOf(m);
    // `first` runs over every offset up to the whole record, so the first read can end inside the
    // length prefix or anywhere in the body. The later sizes 1, 3 and 4096 feed the rest byte by
    // byte, unevenly, or all at once.
    for (unsigned int first = 1; first <= record.size(); ++first) {
        for (unsigned int rest : {1u, 3u, 4096u}) {
            SplitSource source(record, {first, rest});
            kx::message back;
            ASSERT_TRUE(readHandOverRecord(source, back)) << first << "/" << rest;
            EXPECT_TRUE(back == m);
        }
    }
}

TEST(HandOverRecord, BrokenRecordsGiveAnEmptyRequestAndTheirLogLine) {
    vector<unsigned char> good = recordOf(sampleOfBodySize(300));
    // Read low byte first, these are 0x01000001.
    vector<unsigned char> tooBig = {0x01, 0x00, 0x00, 0x01}; // 16 MiB + 1
    vector<unsigned char> notM2 = {4, 0, 0, 0, 'x', 'y', 'z', 'w'};
    struct {
        char const* name;
        vector<unsigned char> bytes;
        bool failAtEnd;
        char const* line;
    } const cases[] = {
        {"empty", {}, false, "bad read len"},
        {"three bytes", {1, 0, 0}, false, "bad read len"},
        {"length read fails", {}, true, "read len failed 109"},
        {"N too big", tooBig, false, "bad read len"},
        {"body short", vector<unsigned char>(good.begin(), good.end() - 1), false,
         "read trimmed msg"},
        {"body read fails", vector<unsigned char>(good.begin(), good.begin() + 10), true,
         "read msg failed 109"},
        {"body not a request", notM2, false, nullptr},
    };
    for (auto const& c : cases) {
        // Pieces of 7 let the 4-byte length arrive whole while the body comes in several reads.
        SplitSource source(c.bytes, {7}, c.failAtEnd);
        kx::message back;
        // A preset field proves that a failed read leaves the message empty rather than untouched.
        back.setString(NAME, "stale");
        LogCapture log;
        EXPECT_FALSE(readHandOverRecord(source, back)) << c.name;
        EXPECT_TRUE(back == kx::message()) << c.name;
        if (c.line) {
            EXPECT_TRUE(log.contains(c.line)) << c.name << ": " << log.text();
        }
    }
}

TEST(HandOverRecord, WriterReportsWhatWasNotWrittenWhole) {
    kx::message m = sampleOfBodySize(300);
    struct {
        unsigned int room;
        bool fail;
        char const* line;
    } const cases[] = {
        {2, true, "write len failed 232"},
        {4, true, "write msg failed 232"},
        {104, true, "partial write 100, size=300"},
        {104, false, "partial write 100, size=300"},
    };
    for (auto const& c : cases) {
        // With pieces of 64, room 2 cannot hold the length and room 4 holds only the length. Room
        // 104 holds the length plus 100 body bytes, and the same partial-write line is expected
        // whether the full sink then fails or takes nothing.
        LimitedSink sink(c.room, 64, c.fail);
        LogCapture log;
        EXPECT_FALSE(writeHandOverRecord(sink, m)) << c.line;
        EXPECT_TRUE(log.contains(c.line)) << log.text();
    }
    // Pieces of 5 bytes force the writer to loop over short writes until all 304 bytes are in.
    LimitedSink split(1000, 5, true); // short writes that add up
    EXPECT_TRUE(writeHandOverRecord(split, m));
    EXPECT_EQ(304u, split.out.size());
}

} // namespace
