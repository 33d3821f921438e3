// Feeds arbitrary device bytes to the file fetch. With bit 7 of the first
// byte set, the rest is a run of replies to the message fetcher's requests
// (each: a flag byte, a 16-bit length and that many data bytes; the flags
// make it the last piece, an error reply or one without a session id), into
// a memory sink, or with bit 0 a gzip sink. Otherwise, with the first byte
// even, the rest is the connection's byte stream, cut into reads the input
// chooses, to the channel-2 stream fetcher (frame headers, block lengths,
// continuations); with it odd, the rest is a file given to the gzip sink in
// pieces (the header reader and the inflater). Bits 4-5 of the first byte
// pick the size the file was announced with, bit 6 a name too long for the
// request. Nothing may crash, no write may go past a frame's announced
// length, and no sink may hold more than its file was announced with,
// packed or unpacked, however long the device goes on.
#include <stdint.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "devsim/core/device_session.h"
#include "devsim/core/service_util.h"
#include "link/connection.h"
#include "link/fetch_sink.h"
#include "link/file_fetcher.h"
#include "link/recording_proxy.h"

#include "fuzz/fuzz_support.h"

namespace {

unsigned int const ANNOUNCED_SIZES[4] = {1000000, 1, 300, FETCH_BLOCK_SIZE};
unsigned char const MESSAGE_FETCH = 0x80;
// The flags of a reply to the message fetcher.
unsigned char const REPLY_LAST = 1;
unsigned char const REPLY_ERROR = 2;
unsigned char const REPLY_NO_SESSION = 4;

// Where the gzip sink unpacks, so its size can be checked.
std::string const& unpackedPath() {
    static std::string path = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") +
                              "/tolvex-fuzz-fetch-" + std::to_string(getpid()) + ".out";
    return path;
}

void checkUnpacked(unsigned int limit) {
    struct stat info;
    if (stat(unpackedPath().c_str(), &info) == 0 &&
        static_cast<unsigned long long>(info.st_size) > limit)
        __builtin_trap();
    remove(unpackedPath().c_str());
}

// The reply to a request, its fields taken from the input at pos.
kx::message replyFrom(kx::message const& request, uint8_t const* data, size_t size, size_t& pos) {
    kx::message reply = devsim::replyTo(request);
    unsigned char flags = data[pos++];
    size_t length = pos + 2 <= size ? (data[pos] << 8 | data[pos + 1]) : 0;
    pos = pos + 2 <= size ? pos + 2 : size;
    if (length > size - pos)
        length = size - pos;
    if (flags & REPLY_ERROR)
        reply.merge(devsim::errorReply(kx::ERROR_FAILED, "refused"));
    if (!(flags & REPLY_NO_SESSION))
        reply.setU32(kx::STD_ID, 1);
    reply.setRaw(FILE_PIECE_DATA, vector<unsigned char>(data + pos, data + pos + length));
    if (flags & REPLY_LAST)
        reply.setBool(FILE_PIECE_LAST, true);
    pos += length;
    return reply;
}

// The message fetcher against replies made of the input; each reply takes
// at least a byte of it, so the run ends.
void fetchByMessages(uint8_t const* data, size_t size, unsigned int limit, bool gz) {
    FuzzLink link;
    Reference<RecordingProxy> device(new RecordingProxy);
    getLooper()->setProxy(device);
    Reference<IFileFetcher> fetcher(createMessageFileFetcher());
    Reference<IMemorySink> memory(gz ? nullptr : createMemorySink(limit));
    Reference<IFetchSink> sink(gz ? createGzipFileSink(limit) : memory.get());
    if (gz && !sink->open(unpackedPath().c_str()))
        return;
    fetcher->start(sink, "fuzz", gz, nullptr);
    size_t pos = 1;
    while (pos < size && !device->sent.empty()) {
        kx::message request = device->sent.front();
        device->sent.erase(device->sent.begin());
        if (request.getU32(kx::SYS_CMD, 0) == FILE_CMD_CLOSE)
            continue;
        kx::message reply = replyFrom(request, data, size, pos);
        getLooper()->fromRemote(reply);
    }
    fetcher->cancel();
    fetcher = nullptr;
    if (memory && memory->bytes().size() > limit)
        __builtin_trap();
    if (sink->size() > gzipPackedLimit(limit))
        __builtin_trap();
    sink = nullptr;
    if (gz)
        checkUnpacked(limit);
}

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
    if (!sink->open(unpackedPath().c_str()))
        return;
    for (size_t pos = 1; pos < size; pos += step) {
        size_t n = size - pos < step ? size - pos : step;
        if (!sink->write(data + pos, static_cast<unsigned int>(n)).empty())
            break;
    }
    sink->write(nullptr, 0);
    if (sink->size() > gzipPackedLimit(limit))
        __builtin_trap();
    sink = nullptr;
    checkUnpacked(limit);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    silenceLog();
    if (size < 1 || size > 200000)
        return 0;
    unsigned int step = 1 + data[0] % 251;
    unsigned int limit = ANNOUNCED_SIZES[(data[0] >> 4) & 3];
    if (data[0] & MESSAGE_FETCH)
        fetchByMessages(data, size, limit, data[0] % 2 == 1);
    else if (data[0] % 2 == 0)
        fetchFromStream(data, size, step, limit, (data[0] & 0x40) != 0);
    else
        unpack(data, size, step, limit);
    return 0;
}
