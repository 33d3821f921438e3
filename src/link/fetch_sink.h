// Where a fetched file goes: the sinks that the file fetchers write into. A
// memory sink keeps the bytes, a file sink writes them to a file, a gzip sink
// unpacks a gzip stream into a file as it arrives. A write of length 0 marks
// the end of the data. Sinks are reference counted; releasing the last
// reference closes the file.
//
// Every sink takes at most the bytes it was made for (the size the device
// announced): a device that keeps sending ends the fetch with an error
// instead of filling the memory or the disk.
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

// Each comes with a count of 0 and takes at most limit bytes of the file;
// the gzip sink counts the unpacked bytes, and takes the packed ones up to
// the limit plus what packing may add to bytes that do not pack.
IMemorySink* createMemorySink(unsigned int limit);
IFetchSink* createFileSink(unsigned int limit);
IFetchSink* createGzipFileSink(unsigned int limit);
// The packed bytes the gzip sink takes for a file of limit bytes.
unsigned int gzipPackedLimit(unsigned int limit);

// The sinks' error texts.
extern char const* const SINK_WRITE_FAILED;   // "could not write to disk"
extern char const* const SINK_BAD_FORMAT;     // "bad file format"
extern char const* const SINK_INFLATE_FAILED; // "decompressor failed"
extern char const* const SINK_CORRUPTED_GZIP; // "corrupted gzip"
extern char const* const SINK_TOO_LONG;       // "more data than announced"
