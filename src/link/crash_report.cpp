// The crash report's text and chunks (see crash_report.h). Everything here
// works on static storage.
#include "link/crash_report.h"

#include <string.h>

namespace {

char g_text[REPORT_CAPACITY];
// This is the count of bytes used in g_text. clear() resets only this count, not the text.
unsigned int g_used = 0;

char const* const DIGITS = "0123456789abcdef";

} // namespace

// Writes exactly n hex digits, most significant first, with no terminator. With blank set, leading
// zeros become '_', the zero just before the first nonzero digit becomes a space, and the last
// digit always stays: 0x1A in 8 digits gives "_____ 1a", and 0 gives "_______0".
void hexDigits(unsigned int value, unsigned int n, char* out, bool blank) {
    for (unsigned int i = 0; i < n; ++i)
        out[n - 1 - i] = DIGITS[(value >> (4 * i)) & 0xF];
    if (!blank)
        return;
    for (unsigned int i = 0; i + 1 < n; ++i) {
        if (out[i] != '0') {
            if (i > 0)
                out[i - 1] = ' ';
            return;
        }
        out[i] = '_';
    }
}

void ReportBuffer::append(char const* bytes, unsigned int n) {
    // Bytes past REPORT_CAPACITY are dropped without notice, so an overlong report is cut off at
    // its end instead of failing.
    unsigned int room = REPORT_CAPACITY - g_used;
    if (n > room)
        n = room;
    memcpy(g_text + g_used, bytes, n);
    g_used += n;
}

void ReportBuffer::appendText(char const* text) {
    append(text, static_cast<unsigned int>(strlen(text)));
}

void ReportBuffer::appendHex8(unsigned int value) {
    char digits[8];
    hexDigits(value, 8, digits, true);
    append(digits, 8);
}

void ReportBuffer::appendAddress(unsigned long long value) {
    // On 64-bit builds the high half is blanked and the low half keeps its zeros, so
    // 0x7ff612340000 gives "___ 7ff612340000" in 16 characters. 32-bit builds write 8 characters.
    if (sizeof(void*) > 4) {
        char digits[16];
        hexDigits(static_cast<unsigned int>(value >> 32), 8, digits, true);
        hexDigits(static_cast<unsigned int>(value), 8, digits + 8, false);
        append(digits, 16);
        return;
    }
    appendHex8(static_cast<unsigned int>(value));
}

void ReportBuffer::appendDecimal(unsigned int value) {
    char digits[10];
    unsigned int n = 0;
    // Digits fill the 10-byte buffer from its right end, which holds any 32-bit value. The
    // do-while writes "0" for zero.
    do {
        digits[9 - n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    append(digits + 10 - n, n);
}

char const* ReportBuffer::text() {
    return g_text;
}

unsigned int ReportBuffer::used() {
    return g_used;
}

void ReportBuffer::clear() {
    g_used = 0;
}

void appendExceptionName(unsigned int code) {
    switch (code) {
    case 0xC0000005u:
        ReportBuffer::appendText("ACCESS VIOLATION EXCEPTION");
        return;
    case 0x80000002u:
        ReportBuffer::appendText("DATATYPE MISALIGNMENT EXCEPTION");
        return;
    case 0xC000008Eu:
        ReportBuffer::appendText("FLT DIVIDE BY ZERO EXCEPTION");
        return;
    case 0xC0000094u:
        ReportBuffer::appendText("INT DIVIDE BY ZERO EXCEPTION");
        return;
    case 0xC00000FDu:
        ReportBuffer::appendText("STACK OVERFLOW EXCEPTION");
        return;
    default:
        ReportBuffer::appendText("UNKNOWN EXCEPTION ");
        ReportBuffer::appendHex8(code);
        return;
    }
}

bool isProcessorFault(unsigned int code) {
    static unsigned int const FAULTS[] = {
        0xC0000005u, // access violation
        0xC0000006u, // in-page error
        0x80000002u, // datatype misalignment
        0xC000001Du, // illegal instruction
        0xC0000096u, // privileged instruction
        0xC000008Cu, // array bounds exceeded
        0xC000008Du, // floating-point denormal operand
        0xC000008Eu, // floating-point divide by zero
        0xC000008Fu, // floating-point inexact result
        0xC0000090u, // floating-point invalid operation
        0xC0000091u, // floating-point overflow
        0xC0000092u, // floating-point stack check
        0xC0000093u, // floating-point underflow
        0xC0000094u, // integer divide by zero
        0xC0000095u, // integer overflow
        0xC00000FDu, // stack overflow
        0xC00002B4u, // multiple floating-point faults
        0xC00002B5u, // multiple floating-point traps
    };
    // Membership is a plain linear scan of the table.
    for (unsigned int fault : FAULTS)
        if (code == fault)
            return true;
    return false;
}

// Uses the connection's chunk framing: pieces of up to 255 bytes, the first tagged channel 4 and
// the rest 0xFF. out needs n bytes plus 2 per piece, so 300 bytes give 257 + 47 = 304. An empty
// section writes nothing and returns 0, unlike sendFramed's single empty chunk.
unsigned int frameReportSection(char const* text, unsigned int n, unsigned char* out) {
    unsigned int written = 0;
    unsigned char channel = 4;
    for (unsigned int done = 0; done < n;) {
        unsigned int k = n - done > 255 ? 255 : n - done;
        out[written++] = static_cast<unsigned char>(k);
        out[written++] = channel;
        memcpy(out + written, text + done, k);
        written += k;
        done += k;
        channel = 0xFF;
    }
    return written;
}
