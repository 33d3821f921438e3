// The hand-over record's reader and writer (see handover_record.h).
#include "link/handover_record.h"

#include "base/stream.h"

namespace {

// The record is the same bytes on both word sizes: a 32-bit little-endian
// length (any body the limit allows fits it), then the body's byte form.
unsigned int const LENGTH_BYTES = 4;
static_assert(sizeof(unsigned int) == LENGTH_BYTES, "the length is one 32-bit number");
static_assert(handover::MAX_RECORD_BODY <= 0xFFFFFFFFu - LENGTH_BYTES,
              "a whole record's length fits 32 bits");

// ReadEnded means the input ended before all n bytes came; ReadFailed means the source reported an
// error. The callers log these two cases differently.
enum ReadResult { ReadWhole, ReadEnded, ReadFailed };

// Keeps reading until n bytes have arrived: pipes give short reads.
ReadResult readAll(RecordSource& source, unsigned char* bytes, unsigned int n,
                   unsigned int& error) {
    // Each pass asks only for the bytes still missing. For example, a 4-byte head that arrives as
    // 1 byte and then 3 bytes takes two passes.
    while (n > 0) {
        int got = source.read(bytes, n, error);
        if (got < 0)
            return ReadFailed;
        if (got == 0)
            return ReadEnded;
        bytes += got;
        n -= (unsigned int)got;
    }
    return ReadWhole;
}

// The count of bytes written before the sink stopped taking them.
unsigned int writeAll(RecordSink& sink, unsigned char const* bytes, unsigned int n,
                      unsigned int& error, bool& failed) {
    unsigned int done = 0;
    failed = false;
    while (done < n) {
        int wrote = sink.write(bytes + done, n - done, error);
        // A count of 0 stops the loop without setting failed, so the caller sees only a short
        // count; -1 also sets failed.
        if (wrote < 0)
            failed = true;
        if (wrote <= 0)
            break;
        done += (unsigned int)wrote;
    }
    return done;
}

} // namespace

bool readHandOverRecord(RecordSource& source, kx::message& request) {
    // Emptied first, so every false return below leaves an empty request.
    request = kx::message();
    unsigned char head[LENGTH_BYTES];
    unsigned int error = 0;
    ReadResult r = readAll(source, head, sizeof head, error);
    if (r == ReadFailed) {
        logStream << "read len failed " << error << endl;
        return false;
    }
    // head[3] is made unsigned before the shift by 24, so its top bit does not land in a signed
    // int. For example, the bytes 10 00 00 00 give a length of 16.
    unsigned int length = head[0] | head[1] << 8 | head[2] << 16 | (unsigned int)head[3] << 24;
    // The limit is checked before the body buffer is sized from the length.
    if (r == ReadEnded || length > handover::MAX_RECORD_BODY) {
        logStream << "bad read len" << endl;
        return false;
    }
    vector<unsigned char> body(length);
    r = readAll(source, body.data(), length, error);
    if (r == ReadFailed) {
        logStream << "read msg failed " << error << endl;
        return false;
    }
    if (r == ReadEnded) {
        logStream << "read trimmed msg" << endl;
        return false;
    }
    // A failed unflatten may leave the request partly filled, so it is emptied again.
    if (!request.unflatten(body.data(), length, 0)) {
        request = kx::message();
        logStream << "bad request message" << endl;
        return false;
    }
    return true;
}

bool writeHandOverRecord(RecordSink& sink, kx::message const& request) {
    vector<unsigned char> body;
    if (!request.flatten(body)) {
        logStream << "request too large to hand over" << endl;
        return false;
    }
    unsigned int size = body.size();
    unsigned char head[LENGTH_BYTES] = {(unsigned char)size, (unsigned char)(size >> 8),
                                        (unsigned char)(size >> 16), (unsigned char)(size >> 24)};
    unsigned int error = 0;
    bool failed = false;
    // A length that goes out only in part fails the whole record.
    if (writeAll(sink, head, sizeof head, error, failed) != sizeof head) {
        logStream << "write len failed " << error << endl;
        return false;
    }
    unsigned int written = writeAll(sink, body.data(), size, error, failed);
    // This separates a sink error with nothing written from a short write, so each gets its own
    // log line.
    if (failed && written == 0) {
        logStream << "write msg failed " << error << endl;
        return false;
    }
    if (written != size) {
        logStream << "partial write " << written << ", size=" << size << endl;
        return false;
    }
    return true;
}
