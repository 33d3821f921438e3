// The PNG reader. Chunks are read one by one; image data goes to inflate in
// fixed pieces (no buffer is ever sized from a chunk's length) straight into
// the filtered-image buffer, which is reconstructed row by row at IEND.
#include "uik/png_reader.h"

#include "base/stream.h"

#include <stdlib.h>
#include <string.h>
#include <zlib.h>

namespace {

// read compares the file's first eight bytes with these before anything else and returns null on
// any difference.
const unsigned char Signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// Buffers are sized for 8-bit samples of colour type 6, four per pixel.
const unsigned int BytesPerPixel = 4;
// Image data is read and inflated this many bytes at a time through a stack buffer, whatever the
// chunk's length.
const unsigned int PieceSize = 4096;
// fseek takes a long, which is 32 bits on Windows.
const unsigned long long SkipStep = 0x40000000;

// Chunk lengths and the header's width and height are stored most significant byte first.
unsigned int bigEndian32(unsigned char const* p) {
    return static_cast<unsigned int>(p[0]) << 24 | static_cast<unsigned int>(p[1]) << 16 |
           static_cast<unsigned int>(p[2]) << 8 | p[3];
}

bool readAll(FILE* file, void* bytes, unsigned int n) {
    return fread(bytes, 1, n, file) == n;
}

// Skips in steps of at most SkipStep; e.g. a chunk of length 0xFFFFFFFF plus its CRC, 0x100000003
// bytes, takes four full steps and one of 3 bytes.
bool skip(FILE* file, unsigned long long n) {
    while (n > 0) {
        unsigned long long step = n < SkipStep ? n : SkipStep;
        if (fseek(file, static_cast<long>(step), SEEK_CUR) != 0) {
            logStream << "ERROR: could not skip png chunk" << endl;
            return false;
        }
        n -= step;
    }
    return true;
}

// Picks the neighbour closest to a + b - c, with ties going to a, then b; e.g. a=10, b=20, c=15
// gives p=15 and distances 5, 5, 0, so c.
int paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = abs(p - a), pb = abs(p - b), pc = abs(p - c);
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

// Undoes the row filters of the filtered image into the output; false for
// an unknown filter type.
bool reconstruct(unsigned char const* filtered, unsigned char* out, unsigned int width,
                 unsigned int height) {
    size_t rowBytes = static_cast<size_t>(width) * BytesPerPixel;
    for (unsigned int y = 0; y < height; ++y) {
        // Each filtered row is one filter-type byte followed by rowBytes bytes; output rows have
        // no type byte.
        unsigned char const* in = filtered + y * (rowBytes + 1);
        unsigned char type = *in++;
        unsigned char* row = out + y * rowBytes;
        // Predictions read the already reconstructed output, both this row left of x and the row
        // above; the first row and the first pixel see zeros.
        unsigned char const* above = y > 0 ? row - rowBytes : nullptr;
        if (type > 4)
            return false;
        for (size_t x = 0; x < rowBytes; ++x) {
            int a = x >= BytesPerPixel ? row[x - BytesPerPixel] : 0;
            int b = above ? above[x] : 0;
            int c = above && x >= BytesPerPixel ? above[x - BytesPerPixel] : 0;
            int predicted = 0;
            switch (type) {
            case 1:
                predicted = a;
                break;
            case 2:
                predicted = b;
                break;
            case 3:
                // Integer average; type 0 predicts 0, so its bytes are copied unchanged.
                predicted = (a + b) / 2;
                break;
            case 4:
                predicted = paeth(a, b, c);
                break;
            }
            // The cast wraps the sum modulo 256.
            row[x] = static_cast<unsigned char>(in[x] + predicted);
        }
    }
    return true;
}

class PNGReader {
public:
    // The outputs are zeroed first, so a failure before the header is read reports a 0 by 0 image.
    PNGReader(FILE* file, unsigned int* width, unsigned int* height)
        : m_file(file), m_width(width), m_height(height), m_filtered(nullptr), m_filteredSize(0),
          m_streamReady(false) {
        *m_width = 0;
        *m_height = 0;
        memset(&m_stream, 0, sizeof(m_stream));
    }
    ~PNGReader() {
        if (m_streamReady)
            inflateEnd(&m_stream);
        free(m_filtered);
    }

    unsigned char* read();

private:
    bool readHeader(unsigned int length);
    bool readImageData(unsigned int length);
    unsigned char* finish();

    FILE* m_file;
    unsigned int* m_width;
    unsigned int* m_height;
    // The inflated, still filtered image; non-null once a header passes the size checks, which is
    // how a second header or data before the header is detected.
    unsigned char* m_filtered;
    unsigned long long m_filteredSize;
    z_stream m_stream;
    // True between inflateInit and inflateEnd, so the destructor ends the stream only once; finish
    // ends it itself.
    bool m_streamReady;
};

unsigned char* PNGReader::read() {
    unsigned char signature[8];
    if (!readAll(m_file, signature, 8) || memcmp(signature, Signature, 8) != 0)
        return nullptr;
    if (inflateInit(&m_stream) != Z_OK)
        return nullptr;
    m_streamReady = true;
    // One chunk per turn until IEND; each handler consumes the chunk's data and its 4 CRC bytes,
    // leaving the file at the next chunk header.
    for (;;) {
        unsigned char chunk[8];
        if (!readAll(m_file, chunk, 8)) {
            logStream << "ERROR: could not read chunk header" << endl;
            return nullptr;
        }
        unsigned int length = bigEndian32(chunk);
        if (memcmp(chunk + 4, "IHDR", 4) == 0) {
            if (!readHeader(length))
                return nullptr;
        } else if (memcmp(chunk + 4, "IDAT", 4) == 0) {
            if (!readImageData(length))
                return nullptr;
        } else if (memcmp(chunk + 4, "IEND", 4) == 0) {
            return finish();
        } else if (!skip(m_file, length + 4ull)) {
            return nullptr;
        }
    }
}

bool PNGReader::readHeader(unsigned int length) {
    if (m_filtered) {
        logStream << "ERROR: second png header" << endl;
        return false;
    }
    if (length != 13) {
        logStream << "ERROR: bad png header size" << endl;
        return false;
    }
    unsigned char header[13];
    if (!readAll(m_file, header, 13)) {
        logStream << "ERROR: could not read inline png header" << endl;
        return false;
    }
    unsigned int width = bigEndian32(header), height = bigEndian32(header + 4);
    *m_width = width;
    *m_height = height;
    if (width == 0 || height == 0 || width > MaxPNGSide || height > MaxPNGSide) {
        logStream << "ERROR: bad png size " << width << "x" << height << endl;
        return false;
    }
    // Each row carries one extra filter byte; e.g. 2 by 3 gives (2*4+1)*3 = 27 bytes. Computed in
    // 64 bits so the limit check sees the true size.
    m_filteredSize = (static_cast<unsigned long long>(width) * BytesPerPixel + 1) * height;
    if (m_filteredSize > MaxPNGFilteredBytes) {
        logStream << "ERROR: png image too large " << width << "x" << height << endl;
        return false;
    }
    unsigned int depth = header[8], colorType = header[9], compression = header[10],
                 filter = header[11], interlace = header[12];
    if (depth != 8 || colorType != 6 || compression != 0 || filter != 0 || interlace != 0) {
        logStream << "ERROR: unsupported png format" << endl;
        logStream << "depth=" << depth << ", color-type=" << colorType
                  << ", compression=" << compression << ", filter=" << filter
                  << ", interlace=" << interlace << endl;
    }
    m_filtered = static_cast<unsigned char*>(malloc(static_cast<size_t>(m_filteredSize)));
    if (!m_filtered) {
        logStream << "ERROR: out of memory for png image " << width << "x" << height << endl;
        return false;
    }
    // inflate writes straight into the buffer and is never given more room than its size, so no
    // input can make it write past the end.
    m_stream.next_out = m_filtered;
    m_stream.avail_out = static_cast<uInt>(m_filteredSize);
    return skip(m_file, 4);
}

bool PNGReader::readImageData(unsigned int length) {
    if (!m_filtered) {
        logStream << "ERROR: png image data before header" << endl;
        return false;
    }
    unsigned char piece[PieceSize];
    while (length > 0) {
        // Several IDAT chunks feed the same stream, which carries on across them.
        unsigned int n = length < PieceSize ? length : PieceSize;
        if (!readAll(m_file, piece, n)) {
            logStream << "ERROR: could not read png image data" << endl;
            return false;
        }
        length -= n;
        m_stream.next_in = piece;
        m_stream.avail_in = n;
        int result = inflate(&m_stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END) {
            logStream << "png gunzip failed" << endl;
            return false;
        }
    }
    return skip(m_file, 4);
}

unsigned char* PNGReader::finish() {
    inflateEnd(&m_stream);
    m_streamReady = false;
    if (!m_filtered) {
        logStream << "ERROR: png image without header" << endl;
        return nullptr;
    }
    // The output must exactly fill the buffer; a shorter stream would leave rows unset.
    if (m_stream.total_out != m_filteredSize) {
        logStream << "ERROR: png image data too short" << endl;
        return nullptr;
    }
    unsigned int width = *m_width, height = *m_height;
    // Allocated with malloc; on success the pointer passes to the caller, while the destructor
    // frees the filtered buffer.
    unsigned char* pixels =
        static_cast<unsigned char*>(malloc(static_cast<size_t>(width) * height * BytesPerPixel));
    if (!pixels) {
        logStream << "ERROR: out of memory for png image " << width << "x" << height << endl;
        return nullptr;
    }
    if (!reconstruct(m_filtered, pixels, width, height)) {
        logStream << "png defilter failed" << endl;
        free(pixels);
        return nullptr;
    }
    return pixels;
}

} // namespace

// Null on any failure.
unsigned char* loadPNG(FILE* file, unsigned int* width, unsigned int* height) {
    PNGReader reader(file, width, height);
    return reader.read();
}
