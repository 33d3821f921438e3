// The PNG reader against libpng: images libpng writes, with each filter type
// forced, odd sizes, many IDAT chunks, ancillary chunks and wrong CRCs, must
// decode to the pixels written, as libpng itself decodes them.
#include <png.h>

#include "uik/libpng_reference.h"
#include "uik/png_fixtures.h"
#include "uik/png_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <stdlib.h>

namespace {

using pngref::Bytes;

Bytes randomImage(std::mt19937& random, unsigned int width, unsigned int height) {
    Bytes rgba(static_cast<size_t>(width) * height * 4);
    // Runs of similar pixels give every filter something to predict.
    unsigned char base = 0;
    for (size_t i = 0; i < rgba.size(); ++i) {
        // The base changes on average every 16 bytes, and each byte is the base plus 0 to 7,
        // wrapping modulo 256.
        if (random() % 16 == 0)
            base = static_cast<unsigned char>(random());
        rgba[i] = static_cast<unsigned char>(base + random() % 8);
    }
    return rgba;
}

// Flips bits in every chunk's CRC.
void breakCrcs(Bytes& file) {
    // The walk starts after the 8-byte signature. Each chunk is 4 length bytes, 4 type bytes, the
    // data and 4 CRC bytes, so its CRC starts at at + 8 + length and the next chunk at at + 12 +
    // length.
    size_t at = 8;
    while (at + 12 <= file.size()) {
        size_t length = static_cast<size_t>(file[at]) << 24 | file[at + 1] << 16 |
                        file[at + 2] << 8 | file[at + 3];
        file[at + 8 + length] ^= 0x55;
        at += 12 + length;
    }
}

unsigned int countChunks(Bytes const& file, char const* type) {
    unsigned int count = 0;
    for (size_t at = 8; at + 12 <= file.size();) {
        size_t length = static_cast<size_t>(file[at]) << 24 | file[at + 1] << 16 |
                        file[at + 2] << 8 | file[at + 3];
        // The comparison adds 1 for each chunk whose 4-byte type matches.
        count += memcmp(&file[at + 4], type, 4) == 0;
        at += 12 + length;
    }
    return count;
}

TEST(PNGReaderAgainstLibpng, DecodesWhatLibpngWritesPixelForPixel) {
    // A fixed seed makes the images repeat from run to run.
    std::mt19937 random(20240611);
    const struct { unsigned int width, height; } sizes[] = {{1, 1}, {33, 7}, {520, 48}};
    const struct {
        char const* name;
        int filters;
    } filters[] = {{"none", PNG_FILTER_NONE},   {"sub", PNG_FILTER_SUB},
                   {"up", PNG_FILTER_UP},       {"avg", PNG_FILTER_AVG},
                   {"paeth", PNG_FILTER_PAETH}, {"all", PNG_ALL_FILTERS}};
    for (auto const& size : sizes) {
        for (auto const& filter : filters) {
            // Variant 0 is plain, variant 1 splits the image data into 64-byte IDATs, and variant
            // 2 adds ancillary chunks and then breaks every CRC.
            for (int variant = 0; variant < 3; ++variant) {
                SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " " +
                             filter.name + " variant " + std::to_string(variant));
                Bytes rgba = randomImage(random, size.width, size.height);
                pngref::WriteOptions options;
                options.filters = filter.filters;
                options.idatSize = variant == 1 ? 64 : 8192;
                options.ancillary = variant == 2;
                Bytes file = pngref::write(rgba, size.width, size.height, options);
                ASSERT_FALSE(file.empty());
                // The 1x1 image is left out of the chunk count because its compressed data may fit
                // a single 64-byte IDAT.
                if (variant == 1 && size.width > 1) {
                    EXPECT_GT(countChunks(file, "IDAT"), 1u);
                }
                if (variant == 2)
                    breakCrcs(file);

                // libpng's own decoding must first reproduce the written pixels, even with broken
                // CRCs; loadPNG is then held to libpng's result.
                Bytes reference;
                unsigned int refWidth = 0, refHeight = 0;
                ASSERT_TRUE(
                    pngref::decode(file.data(), file.size(), reference, refWidth, refHeight));
                EXPECT_EQ(rgba, reference);

                FILE* in = pngtest::openBytes(file);
                unsigned int width = 0, height = 0;
                unsigned char* pixels = loadPNG(in, &width, &height);
                fclose(in);
                ASSERT_NE(nullptr, pixels);
                EXPECT_EQ(size.width, width);
                EXPECT_EQ(size.height, height);
                // Only width*height*4 bytes of the returned buffer are compared.
                EXPECT_EQ(reference, Bytes(pixels, pixels + rgba.size()));
                free(pixels);
            }
        }
    }
}

} // namespace
