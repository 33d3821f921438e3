// The crash report's text and bytes: blanked hexadecimal fields, exception
// names, the capacity of a section, and its chunks on channel 4; and which
// exception codes are processor faults.
#include "link/crash_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string hex(unsigned int value, unsigned int n, bool blank) {
    char out[8];
    hexDigits(value, n, out, blank);
    return std::string(out, n);
}

// With blanking on, leading zeros become underscores and the last digit always stays, as 0 and 5
// show. 0x50 prints as "_____ 50" and 0x0ABCDEF0 as " abcdef0". 0xC0000005 has no leading zero, so
// all eight digits print.
TEST(CrashReport, HexFields) {
    struct Case {
        unsigned int value;
        char const* text;
    };
    for (Case c :
         {Case{0x0041FC82, "_ 41fc82"}, Case{0, "_______0"}, Case{5, "_______5"},
          Case{0x50, "_____ 50"}, Case{0x0ABCDEF0, " abcdef0"}, Case{0xC0000005, "c0000005"}})
        EXPECT_EQ(c.text, hex(c.value, 8, true)) << c.value;
    // With blanking off, leading zeros stay and letters are lower case: two digits of 0x0F give
    // "0f".
    EXPECT_EQ("0f", hex(0x0F, 2, false));
    EXPECT_EQ("0b", hex(0x0B, 2, false));
}

// The report buffer is reached through static calls, so each part clears it first. The name of an
// unknown code carries its full eight digits, unblanked.
TEST(CrashReport, ExceptionNamesAndCapacity) {
    ReportBuffer::clear();
    appendExceptionName(0xC0000005u);
    ReportBuffer::appendText(" at address: ");
    ReportBuffer::appendHex8(0x0041FC82);
    EXPECT_EQ("ACCESS VIOLATION EXCEPTION at address: _ 41fc82",
              std::string(ReportBuffer::text(), ReportBuffer::used()));
    ReportBuffer::clear();
    appendExceptionName(0x12345678u);
    EXPECT_EQ("UNKNOWN EXCEPTION 12345678",
              std::string(ReportBuffer::text(), ReportBuffer::used()));
    ReportBuffer::clear();
    // 200 appends of ten characters offer 2000 bytes; used() stopping at REPORT_CAPACITY shows
    // that appends beyond the capacity are dropped.
    for (int i = 0; i < 200; ++i)
        ReportBuffer::appendText("0123456789");
    EXPECT_EQ(REPORT_CAPACITY, ReportBuffer::used());
    // Cleared again so no text is left for the next test.
    ReportBuffer::clear();
}

// Each chunk carries at most 255 text bytes behind a length byte and a channel byte, so n bytes
// take (n + 254) / 255 chunks. For 1300 bytes that is 6 chunks and 1312 bytes written.
TEST(CrashReport, SectionChunks) {
    for (unsigned int n : {255u, 256u, 1300u}) {
        std::string text(n, 'r');
        std::vector<unsigned char> out(REPORT_FRAME_CAPACITY);
        unsigned int written = frameReportSection(text.data(), n, out.data());
        unsigned int chunks = (n + 254) / 255;
        ASSERT_EQ(n + 2 * chunks, written) << n;
        EXPECT_EQ(255, out[0]);
        EXPECT_EQ(4, out[1]);
        // For 256 bytes, the first chunk fills out[0..256]. The second chunk starts at out[257]
        // with length 1 and 0xFF where the first chunk had 4, and then the one remaining byte
        // follows.
        if (n == 256) {
            EXPECT_EQ(1, out[257]);
            EXPECT_EQ(0xFF, out[258]);
            EXPECT_EQ('r', out[259]);
        }
    }
    std::vector<unsigned char> out(4);
    // Empty text writes nothing, not even a chunk header.
    EXPECT_EQ(0u, frameReportSection("", 0, out.data()));
}

// 0x80000002 counts as a fault while 0x80000001, 0x80000003 and 0x80000004 do not. The high bits
// of a code therefore do not decide the answer alone.
TEST(CrashReport, ProcessorFaultsAndExceptionsRaisedToBeHandled) {
    for (unsigned int fault : {0xC0000005u, 0xC0000006u, 0x80000002u, 0xC000001Du, 0xC0000096u,
                               0xC000008Eu, 0xC0000090u, 0xC0000094u, 0xC0000095u, 0xC00000FDu})
        EXPECT_TRUE(isProcessorFault(fault)) << std::hex << fault;
    // Breakpoint, single step, guard page, debug text, thread name, the
    // C++ exceptions of two compilers, an RPC error, a user's code.
    for (unsigned int handled : {0x80000003u, 0x80000004u, 0x80000001u, 0x40010006u, 0x406D1388u,
                                 0x20474343u, 0xE06D7363u, 0x000006BAu, 0xE0000001u, 0u})
        EXPECT_FALSE(isProcessorFault(handled)) << std::hex << handled;
}

} // namespace
