// PNG files built by the tests: a chunk-level writer (over zlib) for images
// the reader must accept or refuse, and the three icon sprite sheets the
// project draws itself (32 icons in a row, 8-bit RGBA, two rows).
#pragma once

#include <stdio.h>

#include <string>
#include <vector>

namespace pngtest {

typedef std::vector<unsigned char> Bytes;

// A PNG file assembled chunk by chunk; CRCs are right unless asked otherwise.
class PNGWriter {
public:
    PNGWriter() { signature(); }
    PNGWriter& signature();
    PNGWriter& chunk(char const* type, Bytes const& data, bool badCrc = false);
    PNGWriter& header(unsigned int width, unsigned int height, unsigned char depth = 8,
                      unsigned char colorType = 6, unsigned char interlace = 0);
    // The zlib stream of the filtered rows, in one IDAT chunk or several.
    PNGWriter& imageData(Bytes const& filtered, unsigned int chunks = 1);
    PNGWriter& end() { return chunk("IEND", Bytes()); }
    Bytes const& bytes() const { return m_bytes; }

private:
    Bytes m_bytes;
};

// The rows of an RGBA image, each behind the filter-type byte 0.
Bytes unfilteredRows(Bytes const& rgba, unsigned int width, unsigned int height);
Bytes compress(Bytes const& raw);
// A whole 8-bit RGBA PNG of the image.
Bytes encodePNG(Bytes const& rgba, unsigned int width, unsigned int height);

// A stream reading the bytes (a temporary file); the caller closes it.
FILE* openBytes(Bytes const& bytes);
bool writeFile(std::string const& path, Bytes const& bytes);

// One sheet: 32 icons of size x size pixels in each row, two rows. Every
// icon differs: a disc in a colour of its own with a half-transparent rim on
// a transparent ground, and a white mark in a corner given by its number.
Bytes drawSpriteSheet(unsigned int size);
// Writes icons16.png, icons24.png and icons32.png into the folder (made when
// missing); false when a file could not be written.
bool writeSpriteSheets(std::string const& folder);

} // namespace pngtest
