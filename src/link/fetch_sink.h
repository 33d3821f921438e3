// Where a fetched file goes: the sinks that the file fetchers write into. A
// memory sink keeps the bytes, a file sink writes them to a file, a gzip sink
// unpacks a gzip stream into a file as it arrives. A write of length 0 marks
// the end of the data. Sinks are reference counted; releasing the last
// reference closes the file.
#pragma once

#include "base/reference.h"
#include "base/string.h"
#include "base/vector.h"

class IFetchSink : public IBase {
public:
    // The error text, empty on success; length 0 marks the end of the data.
    virtual string write(unsigned char const* data, unsigned int length) = 0;
    // Bytes taken so far (the gzip sink counts compressed bytes).
    virtual unsigned int size() = 0;
    // Creates the file for writing, replacing one that exists; false on
    // failure (the memory sink has no file and always answers false).
    virtual bool open(string const& path) = 0;
};

class IMemorySink : public IFetchSink {
public:
    virtual vector<unsigned char> const& bytes() = 0;
};

// Each comes with a count of 0.
IMemorySink* createMemorySink();
IFetchSink* createFileSink();
IFetchSink* createGzipFileSink();

// The sinks' error texts.
extern char const* const SINK_WRITE_FAILED;   // "could not write to disk"
extern char const* const SINK_BAD_FORMAT;     // "bad file format"
extern char const* const SINK_INFLATE_FAILED; // "decompressor failed"
extern char const* const SINK_CORRUPTED_GZIP; // "corrupted gzip"
