// Feeds arbitrary device bytes to the file fetch: with the first byte even,
// the rest is the connection's byte stream, cut into reads the input
// chooses, to the channel-2 stream fetcher (frame headers, block lengths,
// continuations); with it odd, the rest is a file given to the gzip sink in
// pieces (the header reader and the inflater). Bits 4-5 of the first byte
// pick the size the file was announced with, bit 6 a name too long for the
// request. Nothing may crash, no write may go past a frame's announced
// length, and no sink may hold more than its file was announced with,
// however long the device goes on.
#include <stdint.h>

#include "link/connection.h"
#include "link/fetch_sink.h"
#include "link/file_fetcher.h"

#include "fuzz/fuzz_support.h"

namespace {

unsigned int const ANNOUNCED_SIZES[4] = {1000000, 1, 300, FETCH_BLOCK_SIZE};

void fetchFromStream(uint8_t const* data, size_t size, unsigned int step, unsigned int limit,
                     bool longName) {
    Reference<NullConnection> connection(new NullConnection);
    Reference<IFileFetcher> fetcher(createFileFetcher(connection));
    Reference<IMemorySink> sink(createMemorySink(limit));
    fetcher->start(sink, longName ? "a-long-name.jg" : "fuzz", false, nullptr);
    // A name the request cannot hold ends the fetch before it begins.
    if (longName && !fetcher->isDone())
        __builtin_trap();
    vector<unsigned char>& input = connection->inputBuffer();
    for (size_t pos = 1; pos < size; pos += step) {
        size_t n = size - pos < step ? size - pos : step;
        input.insert(input.end(), data + pos, data + pos + n);
        connection->demux();
    }
    fetcher->detach();
    if (sink->bytes().size() > limit)
        __builtin_trap();
}

void unpack(uint8_t const* data, size_t size, unsigned int step, unsigned int limit) {
    Reference<IFetchSink> sink(createGzipFileSink(limit));
    sink->open("/dev/null");
    for (size_t pos = 1; pos < size; pos += step) {
        size_t n = size - pos < step ? size - pos : step;
        if (!sink->write(data + pos, static_cast<unsigned int>(n)).empty())
            break;
    }
    sink->write(nullptr, 0);
    if (sink->size() > gzipPackedLimit(limit))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1 || size > 200000)
        return 0;
    unsigned int step = 1 + data[0] % 251;
    unsigned int limit = ANNOUNCED_SIZES[(data[0] >> 4) & 3];
    if (data[0] % 2 == 0)
        fetchFromStream(data, size, step, limit, (data[0] & 0x40) != 0);
    else
        unpack(data, size, step, limit);
    return 0;
}
