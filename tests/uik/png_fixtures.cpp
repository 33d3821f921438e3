// The tests' PNG writer and sprite sheets.
#include "uik/png_fixtures.h"

#include <zlib.h>

#include <filesystem>

namespace pngtest {

namespace {

// Writes a 32-bit value big-endian, the byte order PNG uses for lengths, sizes and CRCs: 13
// becomes 00 00 00 0D.
void put32(Bytes& out, unsigned int v) {
    out.push_back(static_cast<unsigned char>(v >> 24));
    out.push_back(static_cast<unsigned char>(v >> 16));
    out.push_back(static_cast<unsigned char>(v >> 8));
    out.push_back(static_cast<unsigned char>(v));
}

// The colour of icon n: 32 hues around the circle, the second row darker.
void iconColor(unsigned int n, unsigned char rgb[3]) {
    // The hue lies in 0 up to 6 times 256. For n = 5: hue = 5*6*256/32 = 240, so sector 0 and part
    // 240, giving (255, 240, 0).
    unsigned int hue = (n % 32) * 6 * 256 / 32; // 0 .. 6 x 256
    unsigned int part = hue % 256, sector = hue / 256;
    unsigned char up = static_cast<unsigned char>(part),
                  down = static_cast<unsigned char>(255 - part);
    // Each of the six sectors holds two channels fixed and ramps the third up or down with the
    // part.
    unsigned char table[6][3] = {{255, up, 0},   {down, 255, 0}, {0, 255, up},
                                 {0, down, 255}, {up, 0, 255},   {255, 0, down}};
    for (int i = 0; i < 3; ++i)
        rgb[i] = n >= 32 ? static_cast<unsigned char>(table[sector][i] / 2) : table[sector][i];
}

} // namespace

PNGWriter& PNGWriter::signature() {
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    m_bytes.insert(m_bytes.end(), sig, sig + 8);
    return *this;
}

// The length counts only the data, while the CRC covers the type and the data, which is why it
// starts at typeAt. With badCrc the XOR flips bits, so the stored CRC no longer matches.
PNGWriter& PNGWriter::chunk(char const* type, Bytes const& data, bool badCrc) {
    put32(m_bytes, static_cast<unsigned int>(data.size()));
    size_t typeAt = m_bytes.size();
    m_bytes.insert(m_bytes.end(), type, type + 4);
    m_bytes.insert(m_bytes.end(), data.begin(), data.end());
    uLong crc = crc32(0, m_bytes.data() + typeAt, static_cast<uInt>(m_bytes.size() - typeAt));
    put32(m_bytes, static_cast<unsigned int>(crc) ^ (badCrc ? 0x5A5A5A5Au : 0));
    return *this;
}

// The IHDR data is 13 bytes. The defaults, bit depth 8 and PNG colour type 6, describe 8-bit RGBA.
PNGWriter& PNGWriter::header(unsigned int width, unsigned int height, unsigned char depth,
                             unsigned char colorType, unsigned char interlace) {
    Bytes data;
    put32(data, width);
    put32(data, height);
    data.push_back(depth);
    data.push_back(colorType);
    data.push_back(0); // compression
    data.push_back(0); // filter method
    data.push_back(interlace);
    return chunk("IHDR", data);
}

// The piece size rounds up: 100 compressed bytes in 3 chunks give IDATs of 34, 34 and 32. When
// compression fails, z is empty and no IDAT is written.
PNGWriter& PNGWriter::imageData(Bytes const& filtered, unsigned int chunks) {
    Bytes z = compress(filtered);
    size_t piece = (z.size() + chunks - 1) / chunks;
    for (size_t at = 0; at < z.size(); at += piece) {
        size_t n = std::min(piece, z.size() - at);
        chunk("IDAT",
              Bytes(z.begin() + static_cast<long>(at), z.begin() + static_cast<long>(at + n)));
    }
    return *this;
}

// Each output row is one zero filter byte followed by width*4 bytes, so rgba must hold
// width*height*4 bytes.
Bytes unfilteredRows(Bytes const& rgba, unsigned int width, unsigned int height) {
    Bytes out;
    size_t row = static_cast<size_t>(width) * 4;
    for (unsigned int y = 0; y < height; ++y) {
        out.push_back(0);
        out.insert(out.end(), rgba.begin() + static_cast<long>(y * row),
                   rgba.begin() + static_cast<long>((y + 1) * row));
    }
    return out;
}

Bytes compress(Bytes const& raw) {
    // compressBound gives the largest possible output, and the buffer is cut to the real size
    // after compression at level 9; a failure returns an empty vector.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
        return Bytes();
    out.resize(size);
    return out;
}

Bytes encodePNG(Bytes const& rgba, unsigned int width, unsigned int height) {
    return PNGWriter()
        .header(width, height)
        .imageData(unfilteredRows(rgba, width, height))
        .end()
        .bytes();
}

FILE* openBytes(Bytes const& bytes) {
    FILE* file = tmpfile();
    if (!file)
        return nullptr;
    if (!bytes.empty())
        fwrite(bytes.data(), 1, bytes.size(), file);
    // The rewind is needed because the write leaves the position at the end, where a reader would
    // find nothing.
    rewind(file);
    return file;
}

bool writeFile(std::string const& path, Bytes const& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed even after a short write; success needs both the full write and the
    // close.
    return fclose(file) == 0 && ok;
}

Bytes drawSpriteSheet(unsigned int size) {
    const unsigned int rows = 2, width = size * 32, height = size * rows;
    Bytes rgba(static_cast<size_t>(width) * height * 4, 0);
    for (unsigned int n = 0; n < 32 * rows; ++n) {
        unsigned char rgb[3];
        iconColor(n, rgb);
        unsigned int left = (n % 32) * size, top = (n / 32) * size;
        // Doubling the coordinates keeps the centre an integer: for size 16 the centre is 7.5,
        // doubled 15, so pixel x = 0 has dx = -15.
        int centre2 = static_cast<int>(size) - 1; // twice the centre coordinate
        int radius2 = static_cast<int>(size) - 2; // twice the radius
        // The mark is a size/4 square; bit 0 of n moves it right and bit 1 moves it down. For size
        // 16 and n = 3 it spans 12..15 on both axes.
        unsigned int mark = size / 4, markX = (n & 1) ? size - mark : 0,
                     markY = (n & 2) ? size - mark : 0;
        for (unsigned int y = 0; y < size; ++y) {
            for (unsigned int x = 0; x < size; ++x) {
                unsigned char* p = &rgba[((static_cast<size_t>(top) + y) * width + left + x) * 4];
                int dx = 2 * static_cast<int>(x) - centre2, dy = 2 * static_cast<int>(y) - centre2;
                int d2 = dx * dx + dy * dy;
                bool inMark = x >= markX && x < markX + mark && y >= markY && y < markY + mark;
                if (inMark) {
                    p[0] = p[1] = p[2] = 32;
                    p[3] = 255;
                } else if (d2 <= (radius2 - 4) * (radius2 - 4)) {
                    p[0] = rgb[0];
                    p[1] = rgb[1];
                    p[2] = rgb[2];
                    p[3] = 255;
                } else if (d2 <= radius2 * radius2) {
                    p[0] = static_cast<unsigned char>(rgb[0] / 2);
                    p[1] = static_cast<unsigned char>(rgb[1] / 2);
                    p[2] = static_cast<unsigned char>(rgb[2] / 2);
                    p[3] = 128;
                }
            }
        }
    }
    return rgba;
}

bool writeSpriteSheets(std::string const& folder) {
    std::error_code ignored;
    // Directory errors are ignored here; a folder that cannot be made shows up as writeFile
    // returning false.
    std::filesystem::create_directories(folder, ignored);
    static const unsigned int sizes[3] = {16, 24, 32};
    for (unsigned int size : sizes) {
        Bytes sheet = encodePNG(drawSpriteSheet(size), size * 32, size * 2);
        if (!writeFile(folder + "/icons" + std::to_string(size) + ".png", sheet))
            return false;
    }
    return true;
}

} // namespace pngtest
