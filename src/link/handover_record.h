// The one record that carries a request from a parent process to a child
// through the child's standard input: a 32-bit little-endian length N, then
// the request's byte form of N bytes. Every writer and reader of that record
// goes through here, over byte sources and sinks that may move fewer bytes
// than asked (pipes do).
#pragma once

#include "base/message.h"

namespace handover {
// A record longer than this is not one the program wrote.
unsigned int const MAX_RECORD_BODY = 16u << 20;
} // namespace handover

// Where the record's bytes come from.
class RecordSource {
public:
    // Reads up to n bytes into bytes: the count read, 0 at the end of the
    // input, or -1 on failure with the system's error code in error.
    virtual int read(void* bytes, unsigned int n, unsigned int& error) = 0;

protected:
    ~RecordSource() {}
};

// Where the record's bytes go.
class RecordSink {
public:
    // Writes up to n bytes: the count written, or -1 on failure with the
    // system's error code in error.
    virtual int write(void const* bytes, unsigned int n, unsigned int& error) = 0;

protected:
    ~RecordSink() {}
};

// Reads one record until its N bytes have arrived. False, with a log line and
// an empty request, when the input fails, ends early, N is above the limit or
// the body is no request.
bool readHandOverRecord(RecordSource& source, kx::message& request);

// Writes the record whole; false, with a log line, when the length or the
// body could not be written whole.
bool writeHandOverRecord(RecordSink& sink, kx::message const& request);
