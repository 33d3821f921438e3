// The crash report's text and bytes, apart from the platform: hexadecimal
// fields, the one static report buffer (it is built in a damaged process, so
// it takes no heap), exception names, and the chunks of one section on
// channel 4 of the device stream.
#pragma once

// Writes n lowercase digits of value. With blank set, leading zeros before
// the first other digit become '_', and the character just before that
// digit (when it is not the first) a space; the last digit always stays.
void hexDigits(unsigned int value, unsigned int n, char* out, bool blank);

unsigned int const REPORT_CAPACITY = 1300;

// The report section being built. Text beyond the capacity is dropped.
class ReportBuffer {
public:
    static void append(char const* bytes, unsigned int n);
    static void appendText(char const* text);
    // Eight digits with blanking.
    static void appendHex8(unsigned int value);
    // A pointer-sized value: eight digits, or sixteen on 64-bit builds.
    static void appendAddress(unsigned long long value);
    static void appendDecimal(unsigned int value);
    static char const* text();
    static unsigned int used();
    static void clear();
};

// "ACCESS VIOLATION EXCEPTION" and its kin, or "UNKNOWN EXCEPTION " with the
// code, appended to the report.
void appendExceptionName(unsigned int code);

// Whether the exception code is one the processor raises for a fault in
// the code it runs (a bad access, an illegal or privileged instruction, a
// division by zero, an overflowed stack, a floating-point trap, ...):
// never a code that software raises to be handled (breakpoints, debugger
// and thread-name notices, guard-page probes, language or RPC exceptions).
bool isProcessorFault(unsigned int code);

// The chunks of one section: [k][c][k bytes] with c 4 for the first chunk
// and 0xFF after it. out needs room for n + 2 * ceil(n / 255) bytes; returns
// the bytes written.
unsigned int frameReportSection(char const* text, unsigned int n, unsigned char* out);
// Room that frameReportSection needs for a full section.
unsigned int const REPORT_FRAME_CAPACITY = REPORT_CAPACITY + 2 * ((REPORT_CAPACITY + 254) / 255);
