// The fetch sinks (see fetch_sink.h): memory, plain file, and the gzip file
// that inflates raw deflate behind a header the program reads itself.
#include "link/fetch_sink.h"

#include "link/gzip_header.h"

#include <stdio.h>
#include <string.h>
#include <zlib.h>

char const* const SINK_WRITE_FAILED = "could not write to disk";
char const* const SINK_BAD_FORMAT = "bad file format";
char const* const SINK_INFLATE_FAILED = "decompressor failed";
char const* const SINK_CORRUPTED_GZIP = "corrupted gzip";
char const* const SINK_TOO_LONG = "more data than announced";

namespace {

unsigned int const INFLATE_CHUNK = 8192;
// Raw deflate: no zlib or gzip wrapper around the data.
int const RAW_DEFLATE_WINDOW_BITS = -15;
// What a gzip file may hold beyond its unpacked bytes: deflate adds 5 bytes
// to every stored block of at most 65535 bytes (an eighth covers that many
// times over), and the header (at most GZIP_MAX_HEADER, under 80 KiB) and
// trailer come on top once.
unsigned int const GZIP_PACKED_SHARE = 8;
unsigned int const GZIP_PACKED_ALLOWANCE = 128 * 1024;

// Whether count more bytes after taken stay within the limit.
bool fits(unsigned int taken, unsigned int count, unsigned int limit) {
    return count <= limit && taken <= limit - count;
}

class MemorySink : public IMemorySink {
public:
    explicit MemorySink(unsigned int limit) : m_limit(limit) {}
    string write(unsigned char const* data, unsigned int length) override {
        if (length == 0)
            return string();
        if (!fits(m_bytes.size(), length, m_limit))
            return SINK_TOO_LONG;
        makeRoom(length);
        m_bytes.insert(m_bytes.end(), data, data + length);
        return string();
    }
    unsigned int size() override { return m_bytes.size(); }
    bool open(string const&) override { return false; }
    vector<unsigned char> const& bytes() override { return m_bytes; }

private:
    // The block at least doubles, within the limit, so that a long file is
    // copied a few times over, not once per piece.
    void makeRoom(unsigned int length) {
        unsigned int wanted = m_bytes.size() + length;
        if (wanted <= m_bytes.capacity())
            return;
        unsigned int doubled = m_bytes.capacity() > m_limit / 2 ? m_limit : 2 * m_bytes.capacity();
        m_bytes.reserve(doubled > wanted ? doubled : wanted);
    }

    unsigned int m_limit;
    vector<unsigned char> m_bytes;
};

// The file both file sinks write to.
class OutputFile {
public:
    OutputFile() : m_file(nullptr) {}
    ~OutputFile() { close(); }
    bool open(string const& path) {
        close();
        m_file = fopen(path.c_str(), "wb");
        return m_file != nullptr;
    }
    void close() {
        if (m_file)
            fclose(m_file);
        m_file = nullptr;
    }
    // False when fewer bytes were written than asked.
    bool write(unsigned char const* data, unsigned int length) {
        return m_file && fwrite(data, 1, length, m_file) == length;
    }

private:
    FILE* m_file;
};

class FileSink : public IFetchSink {
public:
    explicit FileSink(unsigned int limit) : m_written(0), m_limit(limit) {}
    string write(unsigned char const* data, unsigned int length) override {
        if (length == 0) {
            m_file.close();
            return string();
        }
        if (!fits(m_written, length, m_limit))
            return SINK_TOO_LONG;
        if (!m_file.write(data, length))
            return SINK_WRITE_FAILED;
        m_written += length;
        return string();
    }
    unsigned int size() override { return m_written; }
    bool open(string const& path) override { return m_file.open(path); }

private:
    OutputFile m_file;
    unsigned int m_written;
    unsigned int m_limit;
};

// Reads the header (gathered over as many writes as it takes), then inflates
// every later byte into the file until the deflate stream ends; the trailer
// after it is taken and not checked.
class GzipFileSink : public IFetchSink {
public:
    explicit GzipFileSink(unsigned int limit)
        : m_state(READING_HEADER), m_consumed(0), m_unpacked(0), m_limit(limit) {
        memset(&m_stream, 0, sizeof m_stream);
    }
    ~GzipFileSink() override {
        if (m_state == INFLATING)
            inflateEnd(&m_stream);
    }

    string write(unsigned char const* data, unsigned int length) override {
        if (length == 0)
            return finish();
        if (m_state == FAILED)
            return m_error;
        if (!fits(m_consumed, length, gzipPackedLimit(m_limit)))
            return fail(SINK_TOO_LONG);
        m_consumed += length;
        if (m_state == ENDED)
            return string();
        if (m_state == INFLATING)
            return inflateBytes(data, length);
        return takeHeaderBytes(data, length);
    }
    unsigned int size() override { return m_consumed; }
    bool open(string const& path) override { return m_file.open(path); }

private:
    enum State { READING_HEADER, INFLATING, ENDED, FAILED };

    string fail(char const* text) {
        if (m_state == INFLATING)
            inflateEnd(&m_stream);
        m_state = FAILED;
        m_error = text;
        return m_error;
    }

    string takeHeaderBytes(unsigned char const* data, unsigned int length) {
        // The header grows by doubling: a device may send it in many small
        // pieces, and copying it whole for each would cost its square.
        unsigned int wanted = m_header.size() + length;
        if (wanted > m_header.capacity())
            m_header.reserve(wanted > 2 * m_header.capacity() ? wanted : 2 * m_header.capacity());
        m_header.insert(m_header.end(), data, data + length);
        unsigned int headerLength = 0;
        GzipHeaderStatus status = readGzipHeader(m_header.data(), m_header.size(), &headerLength);
        if (status == GZIP_HEADER_BAD)
            return fail(SINK_BAD_FORMAT);
        if (status == GZIP_HEADER_INCOMPLETE)
            return string();
        if (inflateInit2_(&m_stream, RAW_DEFLATE_WINDOW_BITS, "1.2.3", sizeof m_stream) != Z_OK)
            return fail(SINK_INFLATE_FAILED);
        m_state = INFLATING;
        vector<unsigned char> rest(m_header.begin() + headerLength, m_header.end());
        m_header.clear();
        return rest.empty() ? string() : inflateBytes(rest.data(), rest.size());
    }

    string inflateBytes(unsigned char const* data, unsigned int length) {
        m_stream.next_in = const_cast<unsigned char*>(data);
        m_stream.avail_in = length;
        unsigned char out[INFLATE_CHUNK];
        for (;;) {
            m_stream.next_out = out;
            m_stream.avail_out = INFLATE_CHUNK;
            int result = inflate(&m_stream, Z_NO_FLUSH);
            // No progress possible: everything given has been used.
            if (result == Z_BUF_ERROR)
                return string();
            if (result != Z_OK && result != Z_STREAM_END)
                return fail(SINK_CORRUPTED_GZIP);
            unsigned int produced = INFLATE_CHUNK - m_stream.avail_out;
            if (!fits(m_unpacked, produced, m_limit))
                return fail(SINK_TOO_LONG);
            m_unpacked += produced;
            if (produced && !m_file.write(out, produced))
                return fail(SINK_WRITE_FAILED);
            if (result == Z_STREAM_END) {
                inflateEnd(&m_stream);
                m_state = ENDED;
                return string();
            }
            // A full output buffer may leave inflated bytes inside zlib:
            // ask again even when the input is used up.
            if (m_stream.avail_in == 0 && m_stream.avail_out != 0)
                return string();
        }
    }

    // The end mark: a stream that never reached its end is not a whole file.
    string finish() {
        m_file.close();
        if (m_state == FAILED)
            return m_error;
        if (m_state == READING_HEADER)
            return fail(SINK_BAD_FORMAT);
        if (m_state == INFLATING)
            return fail(SINK_CORRUPTED_GZIP);
        return string();
    }

    OutputFile m_file;
    z_stream m_stream;
    State m_state;
    unsigned int m_consumed;
    unsigned int m_unpacked;
    unsigned int m_limit;
    vector<unsigned char> m_header;
    string m_error;
};

} // namespace

IMemorySink* createMemorySink(unsigned int limit) {
    return new MemorySink(limit);
}

IFetchSink* createFileSink(unsigned int limit) {
    return new FileSink(limit);
}

IFetchSink* createGzipFileSink(unsigned int limit) {
    return new GzipFileSink(limit);
}

unsigned int gzipPackedLimit(unsigned int limit) {
    unsigned long long packed =
        static_cast<unsigned long long>(limit) + limit / GZIP_PACKED_SHARE + GZIP_PACKED_ALLOWANCE;
    return packed > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<unsigned int>(packed);
}
