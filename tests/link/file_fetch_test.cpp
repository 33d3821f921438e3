// Fetching files: the gzip header reader, the sinks (whole, cut, damaged and
// foreign gzip streams fed in any split), the channel-2 stream fetcher
// against the simulated device and against frames that break the protocol,
// and the message fetcher over a logged-in session.
#include "link_test_util.h"

#include "devsim/core/file_service.h"
#include "link/file_fetcher.h"
#include "link/gzip_header.h"
#include "link/session_proxy.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

using namespace linktest;

namespace {

typedef std::vector<unsigned char> Bytes;

// Text-like bytes with runs (compressible) and noise (not).
Bytes sampleBytes(unsigned int n) {
    // The first 300 bytes are noise from a linear congruential sequence; the next 300 cycle 'a' to
    // 'g', and so on. The seed is fixed, so the same n always gives the same bytes, and later
    // tests compare against a fresh call.
    Bytes bytes(n);
    unsigned int state = 12345;
    for (unsigned int i = 0; i < n; ++i) {
        state = state * 1103515245u + 12345u;
        bytes[i] = (i / 300) % 2 ? static_cast<unsigned char>('a' + i % 7)
                                 : static_cast<unsigned char>(state >> 16);
    }
    return bytes;
}

// The stream is built by the simulated device's gzip writer with the file name "sample.txt". The
// sinks must therefore parse a header that carries optional fields.
Bytes gzipOf(Bytes const& plain) {
    return devsim::gzipWithEveryHeaderField(plain, "sample.txt");
}

// Lengths traced from the fixed 10 bytes: extra 2+3 gives 15, "n\0" plus "cc\0" gives 15, and the
// 2-byte check gives 12. All four together give 2+1+2+2+2 = 19. The final 0x55 is body and is
// never counted.
TEST(GzipHeader, ReadsTheOptionalFieldsAndChecksEveryLength) {
    struct Case {
        char const* what;
        Bytes bytes;
        GzipHeaderStatus status;
        unsigned int length;
    };
    // In gzip order: the two magic bytes, method 8, the flag byte at index 3 that with()
    // overwrites, four time bytes, extra flags, and the system byte.
    Bytes const fixed = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3};
    auto with = [&](unsigned char flags, Bytes tail) {
        Bytes b = fixed;
        b[3] = flags;
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    auto withEnd = [](Bytes text) {
        text.push_back(0);
        return text;
    };
    // Cut input that could still complete is INCOMPLETE, such as an extra field announcing 0xffff
    // bytes with one present. A name unended within GZIP_MAX_HEADER or over its room is BAD. A
    // name of 4095 bytes plus its end zero fits and gives 10 + 4096 = 4106.
    Case const cases[] = {
        {"no options", with(0, {0x55}), GZIP_HEADER_DONE, 10},
        {"extra field", with(0x04, {3, 0, 1, 2, 3, 0x55}), GZIP_HEADER_DONE, 15},
        {"name and comment", with(0x18, {'n', 0, 'c', 'c', 0, 0x55}), GZIP_HEADER_DONE, 15},
        {"header check", with(0x02, {9, 9, 0x55}), GZIP_HEADER_DONE, 12},
        {"all four", with(0x1e, {1, 0, 7, 'n', 0, 'c', 0, 9, 9}), GZIP_HEADER_DONE, 19},
        {"fixed part cut", Bytes(fixed.begin(), fixed.begin() + 6), GZIP_HEADER_INCOMPLETE, 0},
        {"name not ended", with(0x08, {'n', 'a'}), GZIP_HEADER_INCOMPLETE, 0},
        {"extra longer than the bytes", with(0x04, {0xff, 0xff, 1}), GZIP_HEADER_INCOMPLETE, 0},
        {"header check cut", with(0x02, {9}), GZIP_HEADER_INCOMPLETE, 0},
        {"wrong first byte", {0x1e}, GZIP_HEADER_BAD, 0},
        {"wrong second byte", {0x1f, 0x8c, 8}, GZIP_HEADER_BAD, 0},
        {"name never ends", with(0x08, Bytes(GZIP_MAX_HEADER, 'x')), GZIP_HEADER_BAD, 0},
        {"name fills its room", with(0x08, withEnd(Bytes(4095, 'x'))), GZIP_HEADER_DONE, 4106},
        {"name past its room", with(0x08, Bytes(4096, 'x')), GZIP_HEADER_BAD, 0},
        {"comment past its room", with(0x10, Bytes(4096, 'c')), GZIP_HEADER_BAD, 0},
    };
    for (Case const& c : cases) {
        unsigned int length = 0;
        EXPECT_EQ(c.status, readGzipHeader(c.bytes.data(), c.bytes.size(), &length)) << c.what;
        // The reported length is only meaningful once the header is DONE.
        if (c.status == GZIP_HEADER_DONE) {
            EXPECT_EQ(c.length, length) << c.what;
        }
    }
}

// Each test gets a gzip sink limited to 1,000,000 unpacked bytes, writing to a fixed temporary
// path. The sink is dropped before its file is removed.
class GzipSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        sink = createGzipFileSink(1000000);
        ASSERT_TRUE(sink->open(path.c_str()));
    }
    void TearDown() override {
        sink = nullptr;
        remove(path.c_str());
    }
    // Writes the bytes in pieces of the given sizes (cycled); the first
    // error stops.
    std::string feed(Bytes const& bytes, std::vector<unsigned int> pieces) {
        // The piece sizes repeat in turn, and the last piece is cut to what remains. No
        // end-of-stream write is made here; end() does that separately.
        unsigned int at = 0;
        for (unsigned int i = 0; at < bytes.size(); ++i) {
            unsigned int n = pieces[i % pieces.size()];
            if (n > bytes.size() - at)
                n = bytes.size() - at;
            string error = sink->write(bytes.data() + at, n);
            if (!error.empty())
                return error.c_str();
            at += n;
        }
        return "";
    }
    // A write of nullptr and zero marks the end of the stream. Faults visible only once the stream
    // is over, such as a cut stream, surface here.
    std::string end() { return sink->write(nullptr, 0).c_str(); }

    std::string path = tempPath("tolvex_gzip_sink.out");
    Reference<IFetchSink> sink;
};

// The first 40 bytes, written one at a time, cover the whole header. size() counts the packed
// bytes taken in, trailer included, while the file holds the unpacked bytes.
TEST_F(GzipSinkTest, InflatesWhateverTheSplitAndIgnoresTheTrailer) {
    Bytes plain = sampleBytes(100000);
    Bytes gz = gzipOf(plain);
    // One-byte pieces first (the header arrives a byte at a time), then
    // chunk-sized ones; the 8 trailer bytes come in writes of their own.
    Bytes body(gz.begin(), gz.end() - 8);
    EXPECT_EQ("", feed(Bytes(body.begin(), body.begin() + 40), {1}));
    EXPECT_EQ("", feed(Bytes(body.begin() + 40, body.end()), {237, 255, 3}));
    EXPECT_EQ("", feed(Bytes(gz.end() - 8, gz.end()), {5, 3}));
    EXPECT_EQ("", end());
    EXPECT_EQ(gz.size(), sink->size());
    EXPECT_EQ(plain, readFile(path));
}

// 300000 equal bytes pack into a small stream, fed in a single write.
TEST_F(GzipSinkTest, LongRunsOfOutputAreNotLeftInsideTheInflater) {
    // Far more output than input per write: each write fills the output
    // buffer many times over.
    Bytes plain(300000, 'z');
    Bytes gz = gzipOf(plain);
    EXPECT_EQ("", feed(gz, {static_cast<unsigned int>(gz.size())}));
    EXPECT_EQ("", end());
    EXPECT_EQ(plain, readFile(path));
}

// Calling SetUp again gives each case a fresh sink on the same path. Bytes without the gzip magic
// fail at once; half a stream writes cleanly and fails only at end().
TEST_F(GzipSinkTest, ForeignCutAndDamagedStreamsFail) {
    EXPECT_EQ("bad file format", feed({'<', 'h', 't', 'm', 'l'}, {5}));
    SetUp();
    Bytes gz = gzipOf(sampleBytes(20000));
    EXPECT_EQ("", feed(Bytes(gz.begin(), gz.begin() + gz.size() / 2), {255}));
    EXPECT_EQ("corrupted gzip", end()) << "a cut stream is no whole file";
    SetUp();
    unsigned int header = 0;
    // The header length locates the first byte of deflate data, which is then overwritten.
    ASSERT_EQ(GZIP_HEADER_DONE, readGzipHeader(gz.data(), gz.size(), &header));
    gz[header] = 0x07; // a reserved block type
    EXPECT_EQ("corrupted gzip", feed(gz, {255}));
    SetUp();
    EXPECT_EQ("bad file format", end()) << "nothing at all";
}

// The memory sink refuses open() because it writes to no file, yet it still keeps what is written.
// Opening a path whose folders do not exist fails.
TEST(FetchSinks, MemoryAndPlainFileKeepEveryByte) {
    Reference<IMemorySink> memory(createMemorySink(3));
    EXPECT_FALSE(memory->open("anything"));
    memory->write(reinterpret_cast<unsigned char const*>("abc"), 3);
    memory->write(nullptr, 0);
    EXPECT_EQ((Bytes{'a', 'b', 'c'}), bytes(memory->bytes()));

    std::string path = tempPath("tolvex_file_sink.out");
    Reference<IFetchSink> file(createFileSink(3));
    ASSERT_TRUE(file->open(path.c_str()));
    EXPECT_TRUE(file->write(reinterpret_cast<unsigned char const*>("xyz"), 3).empty());
    EXPECT_TRUE(file->write(nullptr, 0).empty());
    EXPECT_EQ(3u, file->size());
    EXPECT_EQ((Bytes{'x', 'y', 'z'}), readFile(path));
    remove(path.c_str());
    Reference<IFetchSink> nowhere(createFileSink(3));
    EXPECT_FALSE(nowhere->open(tempPath("no/such/folder/x").c_str()));
}

// A device may send more than it announced, or send for ever: every sink
// stops at its limit, the gzip sink on either side of the inflater.
TEST(FetchSinks, NothingPastTheAnnouncedSize) {
    // "bomb" is small packed but 300000 bytes unpacked, so its 1000 limit is crossed on the
    // unpacked side. The zero bytes after a whole stream, gzipPackedLimit(100000) of them, are
    // aimed at the packed side.
    std::string path = tempPath("tolvex_limited_sink.out");
    Bytes plain = sampleBytes(100000);
    Bytes gz = gzipOf(plain);
    Bytes bomb = gzipOf(Bytes(300000, 'z'));
    Bytes trailerForEver(gzipPackedLimit(100000), 0);
    struct Case {
        char const* what;
        char kind; // m memory, f file, g gzip
        unsigned int limit;
        std::vector<Bytes> writes;
        char const* error; // of the last write
    };
    // Memory gets 3 + 4 = 7 bytes against a limit of 6. The gzip stream of 100000 plain bytes
    // passes at 100000 and is refused at 99999.
    Case const cases[] = {
        {"memory, exactly the limit", 'm', 6, {{1, 2, 3}, {4, 5, 6}}, ""},
        {"memory, one byte more", 'm', 6, {{1, 2, 3}, {4, 5, 6, 7}}, SINK_TOO_LONG},
        {"file, exactly the limit", 'f', 6, {{1, 2, 3}, {4, 5, 6}}, ""},
        {"file, one byte more", 'f', 6, {{1, 2, 3, 4, 5, 6}, {7}}, SINK_TOO_LONG},
        {"gzip, unpacked as announced", 'g', 100000, {gz}, ""},
        {"gzip, unpacked one byte more", 'g', 99999, {gz}, SINK_TOO_LONG},
        {"gzip, a small file that unpacks large", 'g', 1000, {bomb}, SINK_TOO_LONG},
        {"gzip, bytes after the stream for ever", 'g', 100000, {gz, trailerForEver}, SINK_TOO_LONG},
    };
    for (Case const& c : cases) {
        Reference<IMemorySink> memory;
        Reference<IFetchSink> sink;
        // For memory cases, memory and sink hold the same object, so the kept bytes can be checked
        // after the writes.
        if (c.kind == 'm') {
            memory = createMemorySink(c.limit);
            sink = memory.get();
        } else
            sink = c.kind == 'f' ? createFileSink(c.limit) : createGzipFileSink(c.limit);
        if (c.kind != 'm') {
            ASSERT_TRUE(sink->open(path.c_str()));
        }
        std::string error;
        for (Bytes const& w : c.writes)
            error = sink->write(w.data(), w.size()).c_str();
        EXPECT_EQ(std::string(c.error), error) << c.what;
        if (memory) {
            EXPECT_LE(memory->bytes().size(), c.limit) << c.what;
        }
        // The sink is dropped before its file is read, and the file must stay within the limit
        // even after a refused write.
        sink = nullptr;
        if (c.kind != 'm') {
            EXPECT_LE(readFile(path).size(), c.limit) << c.what;
        }
    }
    remove(path.c_str());
}

// The stream fetcher against the simulated device's file service.
class StreamFetchTest : public ::testing::Test {
protected:
    // The service is registered for both messages and channels. Its folder is the shared temporary
    // folder, so files written there with tempPath are fetched by bare name.
    void SetUp() override {
        devsim::FileConfig files;
        files.folder = ::testing::TempDir();
        service = new devsim::FileService(files);
        link = new DeviceLink(devsim::DeviceConfig());
        link->device.addService(service);
        link->device.addChannelService(service);
        fetcher = createFileFetcher(link);
    }
    // Detaching before the fetcher is dropped stops it from hearing the link any further.
    void TearDown() override {
        fetcher->detach();
        fetcher = nullptr;
    }
    // Only the device's "file request" log lines are kept, in order.
    std::vector<std::string> requests() {
        std::vector<std::string> lines;
        for (std::string const& line : link->deviceLog())
            if (line.find("file request") == 0)
                lines.push_back(line);
        return lines;
    }

    devsim::FileService* service = nullptr; // owned by the device session
    Reference<DeviceLink> link;
    Reference<IFileFetcher> fetcher;
    Reference<Recorder> steps{new Recorder};
};

TEST_F(StreamFetchTest, AsksBlockByBlockAndTellsAfterEveryChunk) {
    Bytes plain = sampleBytes(100000);
    std::string path = tempPath("big.bin");
    writeFile(path, plain);
    Reference<IMemorySink> sink(createMemorySink(1000000));
    fetcher->start(sink, "big.bin", false, steps);
    link->pump();
    remove(path.c_str());
    EXPECT_TRUE(fetcher->isDone());
    EXPECT_FALSE(fetcher->hasError()) << fetcher->getError().c_str();
    EXPECT_EQ(plain, bytes(sink->bytes()));
    // Each new request starts where the received data ended: 65517 bytes per block, then at
    // 100000, the file size, where the reply ends the file.
    EXPECT_EQ(
        (std::vector<std::string>{"file request big.bin at 0", "file request big.bin at 65517",
                                  "file request big.bin at 100000"}),
        requests());
    EXPECT_EQ(link->chunkCount(), steps->events.size());
    // 100000 bytes in chunks of at most 255 bytes need at least 393 chunks, and each chunk gives
    // one step.
    EXPECT_GT(steps->events.size(), 390u) << "a step per chunk of at most 255 bytes";
}

// The first block of 65517 bytes fits within 70000; the second crosses it, and the sink's refusal
// ends the fetch before a third request.
TEST_F(StreamFetchTest, StopsPastTheAnnouncedSize) {
    std::string path = tempPath("big.bin");
    writeFile(path, sampleBytes(100000));
    Reference<IMemorySink> sink(createMemorySink(70000));
    fetcher->start(sink, "big.bin", false, steps);
    link->pump();
    remove(path.c_str());
    EXPECT_TRUE(fetcher->isDone());
    EXPECT_EQ(std::string(SINK_TOO_LONG), fetcher->getError().c_str());
    EXPECT_LE(sink->bytes().size(), 70000u);
    EXPECT_EQ(2u, requests().size()) << "no block asked for after the refusal";
}

// A name the request cannot hold would be cut to another file's name.
TEST_F(StreamFetchTest, RefusesANameLongerThanTheRequestHolds) {
    // "descriptor.jg" has 13 bytes, while a request holds 11 name bytes, as the hand-made request
    // below shows; "dalmrth.jg" has 10 and fits.
    std::string path = tempPath("descriptor.jg");
    writeFile(path, sampleBytes(100));
    Reference<IMemorySink> sink(createMemorySink(1000));
    fetcher->start(sink, "descriptor.jg", false, steps);
    link->pump();
    remove(path.c_str());
    EXPECT_TRUE(fetcher->isDone());
    EXPECT_EQ(std::string(FETCH_NAME_TOO_LONG) + "descriptor.jg", fetcher->getError().c_str());
    EXPECT_TRUE(requests().empty()) << "nothing asked for";
    EXPECT_EQ(1u, steps->events.size()) << "the caller hears of the refusal";
    unsigned char request[FETCH_REQUEST_LENGTH];
    EXPECT_FALSE(buildFetchRequest("descriptor.jg", 0, request));
    EXPECT_TRUE(buildFetchRequest("dalmrth.jg", 0, request));
}

TEST_F(StreamFetchTest, ErrorFrameNamesTheFileAndKeepsTheCode) {
    // The device's folder is the shared temporary one: make sure the file
    // is not there.
    remove(tempPath("tvx_none.q").c_str());
    Reference<IMemorySink> sink(createMemorySink(1000000));
    fetcher->start(sink, "tvx_none.q", false, steps);
    link->pump();
    EXPECT_TRUE(fetcher->isDone());
    EXPECT_EQ("could not fetch tvx_none.q", std::string(fetcher->getError().c_str()));
    // The device's error code, 2, is passed through unchanged, while the message is built from the
    // file name.
    EXPECT_EQ(2u, fetcher->getErrorCode());
    EXPECT_EQ(1u, steps->events.size());
}

// Hand-made chunks of channel 2: frames that keep or break the protocol.
TEST(StreamFetchFrames, ProtocolBreachesEndTheFetch) {
    // A frame has an 18-byte header with its type at byte 11 and a big-endian 16-bit size at bytes
    // 12 and 13, followed by its data. A chunk is a length byte, a channel byte (2 for a new
    // frame, 0xff for the rest of a block) and the payload.
    auto frame = [](unsigned char type, unsigned int size, Bytes data) {
        // Sized up front: GCC 12 at -O3 misreads an insert that grows a
        // small vector as a copy out of bounds.
        Bytes f(18 + data.size(), 0);
        f[11] = type;
        f[12] = static_cast<unsigned char>(size >> 8);
        f[13] = static_cast<unsigned char>(size);
        std::copy(data.begin(), data.end(), f.begin() + 18);
        return f;
    };
    auto chunk = [](unsigned char channel, Bytes payload) {
        Bytes c(2 + payload.size());
        c[0] = static_cast<unsigned char>(payload.size());
        c[1] = channel;
        std::copy(payload.begin(), payload.end(), c.begin() + 2);
        return c;
    };
    struct Case {
        char const* what;
        std::vector<Bytes> chunks;
        char const* error;
        Bytes fetched;
    };
    // A size-0 frame of type 1 ends the file. A continuation after all announced bytes came, extra
    // data, or a new frame while bytes are owed is a breach. Bytes received before a breach stay
    // in the sink.
    Case const cases[] = {
        {"data split over continuations, then the end frame",
         {chunk(2, frame(1, 5, {1, 2})), chunk(0xff, {3}), chunk(0xff, {4, 5}),
          chunk(2, frame(1, 0, {}))},
         "",
         {1, 2, 3, 4, 5}},
        {"a header without data bytes",
         {chunk(2, frame(1, 2, {})), chunk(0xff, {7, 8}), chunk(2, frame(1, 0, {}))},
         "",
         {7, 8}},
        {"a frame shorter than its header", {chunk(2, Bytes(17, 0))}, "corrupted data", {}},
        {"an unknown frame type", {chunk(2, frame(3, 0, {}))}, "corrupted data", {}},
        {"an error frame without its code", {chunk(2, frame(2, 0, {}))}, "corrupted data", {}},
        {"a continuation with no block pending",
         {chunk(2, frame(1, 1, {5})), chunk(0xff, {1})},
         "corrupted data",
         {5}},
        {"more bytes than announced", {chunk(2, frame(1, 2, {1, 2, 3}))}, "corrupted data", {}},
        {"a new frame inside a block",
         {chunk(2, frame(1, 4, {1})), chunk(2, frame(1, 1, {2}))},
         "corrupted data",
         {1}},
        {"bytes after the end frame", {chunk(2, frame(1, 0, {9}))}, "corrupted data", {}},
    };
    ManualClock clock;
    for (Case const& c : cases) {
        Reference<FakeConnection> connection(new FakeConnection);
        Reference<IFileFetcher> fetcher(createFileFetcher(connection));
        Reference<IMemorySink> sink(createMemorySink(1000000));
        fetcher->start(sink, "descriptor1", false, nullptr);
        // Starting sends the request at once, without waiting for any reply.
        ASSERT_EQ(1u, connection->payloads.size());
        Bytes request = connection->payloads[0];
        // The name is followed by a zero and then 0xff 0xed, which read big-endian is 65517, the
        // step between the logged requests above, and then four zero bytes.
        EXPECT_EQ(Bytes({'d', 'e', 's', 'c', 'r', 'i', 'p', 't', 'o', 'r', '1', 0, 0xff, 0xed, 0, 0,
                         0, 0}),
                  request)
            << "a name of 11 bytes fills its place";
        for (Bytes const& bytes : c.chunks)
            connection->receive(bytes);
        EXPECT_TRUE(fetcher->isDone()) << c.what;
        EXPECT_EQ(std::string(c.error), fetcher->getError().c_str()) << c.what;
        EXPECT_EQ(c.fetched, bytes(sink->bytes())) << c.what;
        fetcher->detach();
    }
}

// The chunk below holds a type-1 frame of size 0, an end frame. After detach it brings no step and
// no end, but cancel() still ends the fetch.
TEST(StreamFetchFrames, DetachedFetcherHearsNothing) {
    Reference<FakeConnection> connection(new FakeConnection);
    Reference<IFileFetcher> fetcher(createFileFetcher(connection));
    Reference<Recorder> steps(new Recorder);
    fetcher->start(createMemorySink(1000000), "f", false, steps);
    fetcher->detach();
    connection->receive({18, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(steps->events.empty());
    EXPECT_FALSE(fetcher->isDone());
    fetcher->cancel();
    EXPECT_TRUE(fetcher->isDone());
}

// A session's cache keeps its fetcher after the session let the link go
// (a Disconnect or a lost link releases the connection first): the fetcher
// still leaves the link's channel when it goes, on a link that is still
// there.
TEST(StreamFetchFrames, AFetcherOutlivingItsLinksOwnerLeavesTheChannelSafely) {
    Reference<IFileFetcher> fetcher;
    {
        Reference<FakeConnection> connection(new FakeConnection);
        fetcher = createFileFetcher(connection);
        fetcher->start(createMemorySink(1000000), "f", false, nullptr);
    }
    // By now only the fetcher is left holding what the connection gave it. Cancel and detach in
    // turn must still end the fetch.
    fetcher->cancel();
    fetcher->detach();
    EXPECT_TRUE(fetcher->isDone());
}

// The message fetcher over a logged-in session.
class MessageFetchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Any looper left from an earlier test is released before the session is built.
        releaseLooper();
        devsim::DeviceConfig device;
        device.password = "pw";
        link = new DeviceLink(device);
        devsim::FileConfig files;
        files.folder = ::testing::TempDir();
        // The configure() hook lets a derived fixture change the file service before it is added.
        configure(files);
        link->device.addService(new devsim::FileService(files));
        setCurrentConnection(link);
        getLooper()->getProxy()->startKeyExchange("admin", "pw", nullptr);
        link->pump();
        ASSERT_TRUE(link->device.loggedIn());
        // Read once here to take up the login lines, so that later reads start at the fetch, as
        // the log[0] check below expects.
        link->deviceLog();
        fetcher = createMessageFileFetcher();
    }
    virtual void configure(devsim::FileConfig&) {}
    void TearDown() override {
        // Released in turn: the fetcher, the looper, the connection, then the link.
        fetcher = nullptr;
        releaseLooper();
        releaseConnection();
        link = nullptr;
    }

    ManualClock clock;
    Reference<DeviceLink> link;
    Reference<IFileFetcher> fetcher;
    Reference<Recorder> steps{new Recorder};
};

TEST_F(MessageFetchTest, AsksForTheGzipNameAndReadsInBlocksUntilTheEnd) {
    Bytes plain = sampleBytes(150000);
    std::string source = tempPath("descr.js");
    writeFile(source, plain);
    std::string out = tempPath("tolvex_descr.out");
    Reference<IFetchSink> sink(createGzipFileSink(150000));
    ASSERT_TRUE(sink->open(out.c_str()));
    // With gzip on, the fetcher opens the name plus ".gz". The local reference is dropped right
    // after start, and the file still comes out whole, so the fetcher keeps the sink it was given.
    fetcher->start(sink, "descr.js", true, steps);
    sink = nullptr;
    link->pump();
    EXPECT_TRUE(fetcher->isDone());
    EXPECT_FALSE(fetcher->hasError()) << fetcher->getError().c_str();
    EXPECT_EQ(plain, readFile(out));
    std::vector<std::string> log = link->deviceLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ("file open descr.js.gz as 1", log[0]);
    unsigned int reads = 0;
    for (std::string const& line : log)
        reads += line.find("file read 1 32768 at ") == 0;
    // One step for the open and one per read of 32768 bytes.
    EXPECT_EQ(steps->events.size(), reads + 1) << "told after the open and every read";
    EXPECT_GE(reads, 2u);
    remove(source.c_str());
    remove(out.c_str());
}

TEST_F(MessageFetchTest, ErrorRepliesAndCancelEndTheFetch) {
    LogCapture log;
    fetcher->start(createMemorySink(1000000), "missing", false, steps);
    link->pump();
    EXPECT_TRUE(fetcher->isDone());
    EXPECT_EQ("no such file", std::string(fetcher->getError().c_str()));
    // A missing file gives the device's unknown-id error, and the reply text goes to the log.
    EXPECT_EQ(kx::ERROR_UNKNOWNID, fetcher->getErrorCode());
    EXPECT_TRUE(log.contains("no such file")) << "the reply is dumped";

    std::string source = tempPath("long.bin");
    writeFile(source, sampleBytes(100000));
    Reference<Recorder> cancelling(new Recorder);
    // The recorder's action runs on each step; cancelling at the second ends the fetch without an
    // error.
    cancelling->action = [&](IBase*) {
        if (cancelling->events.size() == 2) // the open and the first read
            fetcher->cancel();
    };
    fetcher->start(createMemorySink(1000000), "long.bin", false, cancelling);
    link->pump();
    EXPECT_TRUE(fetcher->isDone());
    EXPECT_FALSE(fetcher->hasError());
    std::vector<std::string> lines = link->deviceLog();
    EXPECT_EQ("file close 1", lines.back()) << "the device's file session is closed";
    remove(source.c_str());
}

// A device that answers every read with nothing and never ends the file.
class EmptyRepliesFetchTest : public MessageFetchTest {
protected:
    void configure(devsim::FileConfig& files) override { files.neverEnds = true; }
};

// The first read brings all 1000 bytes, after which every reply is empty. After
// FILE_EMPTY_READS_LIMIT empty reads the fetch gives up with FETCH_NO_PROGRESS, keeps the bytes it
// has, and closes the device's file session.
TEST_F(EmptyRepliesFetchTest, ARunOfEmptyRepliesEndsTheFetch) {
    std::string source = tempPath("short.bin");
    writeFile(source, sampleBytes(1000));
    Reference<IMemorySink> sink(createMemorySink(1000));
    fetcher->start(sink, "short.bin", false, steps);
    link->pump();
    remove(source.c_str());
    EXPECT_TRUE(fetcher->isDone());
    EXPECT_EQ(std::string(FETCH_NO_PROGRESS), fetcher->getError().c_str());
    EXPECT_EQ(sampleBytes(1000), bytes(sink->bytes()));
    std::vector<std::string> lines = link->deviceLog();
    unsigned int reads = 0;
    for (std::string const& line : lines)
        reads += line.find("file read 1 ") == 0;
    EXPECT_EQ(1 + FILE_EMPTY_READS_LIMIT, reads);
    EXPECT_EQ("file close 1", lines.back()) << "the device's file session is closed";
}

// The message fetcher obeys the same sink limit: 50000 of 100000 bytes, and the refusal ends the
// fetch.
TEST_F(MessageFetchTest, StopsPastTheAnnouncedSize) {
    std::string source = tempPath("long.bin");
    writeFile(source, sampleBytes(100000));
    Reference<IMemorySink> sink(createMemorySink(50000));
    fetcher->start(sink, "long.bin", false, steps);
    link->pump();
    remove(source.c_str());
    EXPECT_TRUE(fetcher->isDone());
    EXPECT_EQ(std::string(SINK_TOO_LONG), fetcher->getError().c_str());
    EXPECT_LE(sink->bytes().size(), 50000u);
}

} // namespace
