// Feeds arbitrary device bytes to the file fetch: with the first byte even,
// the rest is the connection's byte stream, cut into reads the input
// chooses, to the channel-2 stream fetcher (frame headers, block lengths,
// continuations); with it odd, the rest is a file given to the gzip sink in
// pieces (the header reader and the inflater). Nothing may crash, and no
// write may go past a frame's announced length.
#include <stdint.h>

#include "link/connection.h"
#include "link/fetch_sink.h"
#include "link/file_fetcher.h"

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1 || size > 200000)
        return 0;
    unsigned int step = 1 + data[0] % 251;
    if (data[0] % 2 == 0) {
        Reference<NullConnection> connection(new NullConnection);
        Reference<IFileFetcher> fetcher(createFileFetcher(connection));
        Reference<IMemorySink> sink(createMemorySink());
        fetcher->start(sink, "fuzz", false, nullptr);
        vector<unsigned char>& input = connection->inputBuffer();
        for (size_t pos = 1; pos < size; pos += step) {
            size_t n = size - pos < step ? size - pos : step;
            input.insert(input.end(), data + pos, data + pos + n);
            connection->demux();
        }
        fetcher->detach();
        return 0;
    }
    Reference<IFetchSink> sink(createGzipFileSink());
    sink->open("/dev/null");
    for (size_t pos = 1; pos < size; pos += step) {
        size_t n = size - pos < step ? size - pos : step;
        if (!sink->write(data + pos, static_cast<unsigned int>(n)).empty())
            return 0;
    }
    sink->write(nullptr, 0);
    return 0;
}
