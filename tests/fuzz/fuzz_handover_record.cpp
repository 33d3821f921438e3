// Feeds arbitrary bytes to the hand-over record's reader, in read pieces
// whose sizes the first byte chooses. A record it takes must write back to
// the same request; one it refuses leaves the request empty.
#include "link/handover_record.h"
#include "log_capture.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace {

class PieceSource : public RecordSource {
public:
    PieceSource(uint8_t const* data, size_t size, unsigned int piece)
        : m_data(data), m_size(size), m_piece(piece) {}
    int read(void* out, unsigned int n, unsigned int&) override {
        size_t k = m_size - m_at;
        if (k > n)
            k = n;
        if (k > m_piece)
            k = m_piece;
        memcpy(out, m_data + m_at, k);
        m_at += k;
        return (int)k;
    }

private:
    uint8_t const* m_data;
    size_t m_size, m_at = 0;
    unsigned int m_piece;
};

class VectorSink : public RecordSink {
public:
    int write(void const* bytes, unsigned int n, unsigned int&) override {
        unsigned char const* p = static_cast<unsigned char const*>(bytes);
        out.insert(out.end(), p, p + n);
        return (int)n;
    }
    vector<unsigned char> out;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1 || size > 0x100000)
        return 0;
    LogCapture log;
    PieceSource source(data + 1, size - 1, 1 + data[0] % 17);
    kx::message request;
    if (!readHandOverRecord(source, request)) {
        if (!(request == kx::message()))
            __builtin_trap();
        return 0;
    }
    VectorSink sink;
    if (!writeHandOverRecord(sink, request))
        return 0; // an older-form array can outgrow its count
    PieceSource again(sink.out.data(), sink.out.size(), 5);
    kx::message back;
    if (!readHandOverRecord(again, back) || !(back == request))
        __builtin_trap();
    return 0;
}
