// The PNG reader on files it must refuse or read as 8-bit RGBA, and the
// sprite sheets cut from what it reads: the width rule, where an icon lies,
// and the colour, mask and grey images.
#include "uik/png_reader.h"

#include "log_capture.h"
#include "uik/png_fixtures.h"
#include "uik/sprite_sheet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdlib.h>
#include <string>

namespace {

using pngtest::Bytes;
using pngtest::PNGWriter;

// Holds what one loadPNG call returns. Width and height start at 99, so a case can tell a size the
// reader never wrote from a size it set to 0. The destructor frees the pixels, so every buffer is
// released even when an assertion ends the test early.
struct Decoded {
    unsigned char* pixels = nullptr;
    unsigned int width = 99, height = 99;
    ~Decoded() { free(pixels); }
};

// The function returns void because gtest's ASSERT macros can only be used in a void function. A
// failed open ends only this helper, and the caller's own check on the pixels then fails.
void decode(Bytes const& file, Decoded& out) {
    FILE* in = pngtest::openBytes(file);
    ASSERT_NE(nullptr, in);
    // The stream is closed whatever loadPNG returns. The size pointers are filled in place, so a
    // refused file still shows how far the reader got.
    out.pixels = loadPNG(in, &out.width, &out.height);
    fclose(in);
}

// A small image whose bytes all differ, so a misplaced byte shows.
Bytes pattern(unsigned int width, unsigned int height) {
    // The width is cast to size_t so that width times height times 4 is computed in size_t rather
    // than unsigned int.
    Bytes rgba(static_cast<size_t>(width) * height * 4);
    // For the 60 bytes of a 5 by 3 image, i*7 alone already gives distinct bytes because 7 is odd.
    // For example, byte 37 is 259 mod 256, which is 3.
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<unsigned char>(i * 7 + i / 251);
    return rgba;
}

TEST(PNGReader, ReadsEightBitRGBAWithAnyChunkLayout) {
    const unsigned int w = 5, h = 3;
    // Each case must decode back to the same rgba bytes. The rows are the unfiltered form that the
    // writer compresses into image data.
    Bytes rgba = pattern(w, h), rows = pngtest::unfilteredRows(rgba, w, h);
    const struct {
        char const* name;
        Bytes file;
    } cases[] = {
        {"plain", pngtest::encodePNG(rgba, w, h)},
        {"three IDAT chunks and an empty one",
         PNGWriter().header(w, h).imageData(rows, 3).chunk("IDAT", Bytes()).end().bytes()},
        {"ancillary chunks and wrong CRCs", PNGWriter()
                                                .header(w, h)
                                                .chunk("gAMA", Bytes{0, 0, 0xB1, 0x8F}, true)
                                                .chunk("tEXt", Bytes(3000, 'x'))
                                                .imageData(rows)
                                                .chunk("IEND", Bytes(), true)
                                                .bytes()},
    };
    // Each case gets its own LogCapture, so a line logged by one case cannot pass for another's.
    // Each case must also log nothing.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Decoded d;
        decode(c.file, d);
        ASSERT_NE(nullptr, d.pixels);
        EXPECT_EQ(w, d.width);
        EXPECT_EQ(h, d.height);
        // Only rgba.size() bytes are compared: 8-bit RGBA has 4 bytes per pixel, so 5 by 3 is 60
        // bytes.
        EXPECT_EQ(rgba, Bytes(d.pixels, d.pixels + rgba.size()));
        EXPECT_EQ("", log.text());
    }
}

// The cases are worked examples. For Up, the last byte is 12 + 250 = 262, which wraps to 6. For
// Paeth's fifth byte, a = 15, b = 12 and c = 10 give p = 17, with distances 2, 5 and 7, so a wins
// and the result is 9 + 15 = 24. For Average's last byte, 12 + (28 + 250) / 2 = 151.
TEST(PNGReader, UndoesEachFilterType) {
    // Two pixels by two rows; the second row is filtered with each type
    // against the first, which is unfiltered.
    const Bytes top{10, 20, 30, 40, 12, 100, 23, 250};
    // The same filtered bytes go under every filter type, so the expected bottom rows differ only
    // by how each type is undone.
    const Bytes filtered{5, 6, 7, 8, 9, 10, 11, 12};
    const struct {
        unsigned char type;
        Bytes bottom;
    } cases[] = {
        {0, {5, 6, 7, 8, 9, 10, 11, 12}},
        {1, {5, 6, 7, 8, 14, 16, 18, 20}},
        {2, {15, 26, 37, 48, 21, 110, 34, 6}},
        // (a + b) / 2 with a the reconstructed left byte, b the one above.
        {3, {10, 16, 22, 28, 20, 68, 33, 151}},
        // Paeth: b for the first pixel (a = c = 0); then a, b, c and b win.
        {4, {15, 26, 37, 48, 24, 110, 41, 6}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // The first row's filter byte is 0, so the top row must come back exactly as written.
        Bytes rows{0};
        rows.insert(rows.end(), top.begin(), top.end());
        // The second row's filter byte is the type under test.
        rows.push_back(c.type);
        rows.insert(rows.end(), filtered.begin(), filtered.end());
        Decoded d;
        decode(PNGWriter().header(2, 2).imageData(rows).end().bytes(), d);
        ASSERT_NE(nullptr, d.pixels);
        EXPECT_EQ(top, Bytes(d.pixels, d.pixels + 8));
        EXPECT_EQ(c.bottom, Bytes(d.pixels + 8, d.pixels + 16));
    }
}

// Each case must return null and log exactly the given text. The width and height afterwards show
// whether the header had been read: 0 by 0 before it, the header's values once it was read.
TEST(PNGReader, RefusesWhatItCannotReadSafely) {
    Bytes rows = pngtest::unfilteredRows(pattern(2, 2), 2, 2);
    Bytes headerCut = PNGWriter().chunk("IHDR", Bytes(13, 1)).bytes();
    // The file keeps 8 signature bytes, the 8 bytes of the chunk's length and type, and only 5 of
    // the 13 header bytes.
    headerCut.resize(8 + 8 + 5);
    Bytes badFilter = rows;
    // A 2 by 2 RGBA row is 1 filter byte plus 8 pixel bytes, so index 9 is the second row's filter
    // byte. The value 5 lies past the types 0 to 4.
    badFilter[9] = 5;
    Bytes notPNG = pngtest::encodePNG(pattern(2, 2), 2, 2);
    notPNG[1] = 'Q';
    Bytes cut = pngtest::encodePNG(pattern(2, 2), 2, 2);
    // The last 12 bytes are an empty IEND chunk: 4 for the length, 4 for the type and 4 for the
    // CRC.
    cut.resize(cut.size() - 12);
    const struct {
        char const* name;
        Bytes file;
        char const* log;
        // Worked number for the size limit: 4096 by 4097 filters to 4097 rows of 1 + 4096*4 bytes,
        // which is 67,129,345 bytes. That is above 64 MiB, which is 67,108,864 bytes.
        unsigned int width, height;
    } cases[] = {
        {"no signature", notPNG, "", 0, 0},
        {"empty file", Bytes(), "", 0, 0},
        {"no IEND", cut, "ERROR: could not read chunk header\n", 2, 2},
        {"header of 12 bytes", PNGWriter().chunk("IHDR", Bytes(12, 0)).end().bytes(),
         "ERROR: bad png header size\n", 0, 0},
        {"header cut short", headerCut, "ERROR: could not read inline png header\n", 0, 0},
        {"width 0", PNGWriter().header(0, 5).imageData(rows).end().bytes(),
         "ERROR: bad png size 0x5\n", 0, 5},
        {"height above 16384", PNGWriter().header(4, 16385).imageData(rows).end().bytes(),
         "ERROR: bad png size 4x16385\n", 4, 16385},
        {"filtered image above 64 MiB",
         PNGWriter().header(4096, 4097).imageData(rows).end().bytes(),
         "ERROR: png image too large 4096x4097\n", 4096, 4097},
        {"image data before the header", PNGWriter().imageData(rows).header(2, 2).end().bytes(),
         "ERROR: png image data before header\n", 0, 0},
        {"IEND before the header", PNGWriter().end().header(2, 2).bytes(),
         "ERROR: png image without header\n", 0, 0},
        {"second header", PNGWriter().header(2, 2).header(2, 2).imageData(rows).end().bytes(),
         "ERROR: second png header\n", 2, 2},
        {"image data too short",
         PNGWriter().header(2, 2).imageData(Bytes(rows.begin(), rows.end() - 1)).end().bytes(),
         "ERROR: png image data too short\n", 2, 2},
        {"no image data", PNGWriter().header(2, 2).end().bytes(),
         "ERROR: png image data too short\n", 2, 2},
        {"corrupt image data",
         PNGWriter().header(2, 2).chunk("IDAT", Bytes(20, 0xFF)).end().bytes(),
         "png gunzip failed\n", 2, 2},
        {"filter type 5", PNGWriter().header(2, 2).imageData(badFilter).end().bytes(),
         "png defilter failed\n", 2, 2},
    };
    // Corrupt and badly filtered data log lines without the ERROR prefix. The expected text is
    // compared whole, so the prefix matters.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Decoded d;
        decode(c.file, d);
        EXPECT_EQ(nullptr, d.pixels);
        EXPECT_EQ(c.log, log.text());
        EXPECT_EQ(c.width, d.width);
        EXPECT_EQ(c.height, d.height);
    }
}

// The header declares depth 16, colour type 2 and interlace 1, yet the data is 8-bit RGBA rows.
// The reader logs the fields and then reads the data as 8-bit RGBA anyway, so the pattern comes
// back unchanged.
TEST(PNGReader, ReadsOtherVariantsAsRGBAAfterSayingSo) {
    Bytes rgba = pattern(2, 2);
    LogCapture log;
    Decoded d;
    decode(PNGWriter()
               .header(2, 2, 16, 2, 1)
               .imageData(pngtest::unfilteredRows(rgba, 2, 2))
               .end()
               .bytes(),
           d);
    ASSERT_NE(nullptr, d.pixels);
    EXPECT_EQ(rgba, Bytes(d.pixels, d.pixels + rgba.size()));
    EXPECT_EQ("ERROR: unsupported png format\n"
              "depth=16, color-type=2, compression=0, filter=0, interlace=1\n",
              log.text());
}

// The fixture writes the sheets as real files under the build folder, because SpriteSheet loads
// from a path.
class SpriteSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::string(TOLVEX_BINARY_DIR) + "/test-tmp/sprites";
        std::filesystem::create_directories(folder);
    }
    std::string write(std::string const& name, Bytes const& rgba, unsigned int w, unsigned int h) {
        std::string path = folder + "/" + name;
        // EXPECT rather than ASSERT is used, so the path is still returned and the load that
        // follows reports the failure.
        EXPECT_TRUE(pngtest::writeFile(path, pngtest::encodePNG(rgba, w, h)));
        return path;
    }
    std::string folder;
};

// The cases match a rule of width / 16 == 32 in integer division. 512 and 520 give 32, while 500
// gives 31 and 1024 gives 64; both of those are refused with two log lines.
TEST_F(SpriteSheetTest, TakesSheetsThirtyTwoIconsWide) {
    const struct {
        unsigned int width;
        bool accepted;
        char const* log;
    } cases[] = {
        {512, true, ""},
        {520, true, ""},
        {500, false, "ERROR: sprite png should have 32 icons in a row\nERROR: loadPNG failed\n"},
        {1024, false, "ERROR: sprite png should have 32 icons in a row\nERROR: loadPNG failed\n"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.width);
        std::string path = write("sheet.png", Bytes(c.width * 16 * 4, 0x80), c.width, 16);
        LogCapture log;
        SpriteSheet sheet(16);
        // The second argument is an empty fallback, so only the given file is tried.
        sheet.load(string(path.c_str()), string());
        EXPECT_EQ(c.accepted, sheet.hasPixels());
        EXPECT_EQ(c.log, log.text());
    }
}

// The primary file is always missing, and its absence logs nothing. An empty fallback gives an
// empty sheet silently, an existing one loads, and a missing one logs a single open error.
// loadSpriteSheet returns a heap object that the caller deletes.
TEST_F(SpriteSheetTest, FallsBackToTheDownloadedSheet) {
    std::string path = write("downloaded.png", Bytes(512 * 16 * 4, 0x80), 512, 16);
    std::string missing = folder + "/missing.png";
    const struct {
        std::string fallback;
        bool loaded;
        char const* log;
    } cases[] = {
        {"", false, ""},
        {path, true, ""},
        {missing, false, "ERROR: could not open icons file\n"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.fallback);
        LogCapture log;
        SpriteSheet* sheet =
            loadSpriteSheet(string(missing.c_str()), string(c.fallback.c_str()), 16);
        EXPECT_EQ(c.loaded, sheet->hasPixels());
        EXPECT_EQ(c.log, log.text());
        delete sheet;
    }

    // A header that fits the rule with data that fails says only the last.
    std::string bad = folder + "/bad.png";
    // The header alone passes the width rule. The data then fails, so the log holds the reader's
    // error and loadPNG's, with no width line.
    pngtest::writeFile(bad, PNGWriter().header(512, 16).end().bytes());
    LogCapture log;
    SpriteSheet sheet(16);
    sheet.load(string(bad.c_str()), string());
    EXPECT_FALSE(sheet.hasPixels());
    EXPECT_EQ("ERROR: png image data too short\nERROR: loadPNG failed\n", log.text());
}

TEST_F(SpriteSheetTest, CutsColourMaskAndGreyImages) {
    // Two rows of 16-pixel icons; icon 33 (row 1, column 1) starts at
    // (16, 16). Its top-left pixel is (30, 60, 90, 255), the next one fully
    // transparent.
    Bytes rgba(512 * 32 * 4, 0);
    // With 32 icons to a row, icon 33 sits in row 1, column 1. Its top-left pixel is at (16, 16)
    // of a 512-wide sheet, which is byte (16*512 + 16)*4.
    unsigned char* p = &rgba[(16 * 512 + 16) * 4];
    p[0] = 30, p[1] = 60, p[2] = 90, p[3] = 255;
    p[4] = 200, p[5] = 10, p[6] = 10, p[7] = 0;
    std::string path = write("icons.png", rgba, 512, 32);
    SpriteSheet sheet(16);
    sheet.load(string(path.c_str()), string());
    ASSERT_TRUE(sheet.hasPixels());

    unsigned char color[16 * 16 * 4], mask[16 * 16 * 4], grey[16 * 16 * 4];
    ASSERT_TRUE(sheet.cutIcon(33, color, mask, grey));
    // In the colour image, red and blue swap places and alpha is kept.
    EXPECT_EQ((Bytes{90, 60, 30, 255, 10, 10, 200, 0}), Bytes(color, color + 8));
    // The mask is 0 where a pixel is opaque and 0xFF in RGB where it is fully transparent; its
    // alpha is 0 in both.
    EXPECT_EQ((Bytes{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0}), Bytes(mask, mask + 8));
    // The grey values match the mean of RGB with alpha halved: (30+60+90)/3 = 60 with 255/2 = 127,
    // and (200+10+10)/3 = 73 with alpha 0.
    EXPECT_EQ((Bytes{60, 60, 60, 127, 73, 73, 73, 0}), Bytes(grey, grey + 8));

    // Two rows of 32 give icons 0 to 63. So 64 and -1 are refused, and so is any icon from a sheet
    // with no pixels.
    EXPECT_TRUE(sheet.cutIcon(63, color, mask, grey));
    EXPECT_FALSE(sheet.cutIcon(64, color, mask, grey));
    EXPECT_FALSE(sheet.cutIcon(-1, color, mask, grey));
    EXPECT_FALSE(SpriteSheet(16).cutIcon(0, color, mask, grey));
}

// The fixtures draw one sheet for each size. Each sheet must be two icons high and give a
// different icon 0 and icon 33, so that the cut positions scale with the size.
TEST_F(SpriteSheetTest, TheDrawnSheetsLoadForTheirSizes) {
    ASSERT_TRUE(pngtest::writeSpriteSheets(folder));
    for (unsigned int size : {16u, 24u, 32u}) {
        SCOPED_TRACE(size);
        SpriteSheet sheet(size);
        std::string path = folder + "/icons" + std::to_string(size) + ".png";
        sheet.load(string(path.c_str()), string());
        ASSERT_TRUE(sheet.hasPixels());
        EXPECT_EQ(size * 2, sheet.height());
        std::vector<unsigned char> a(size * size * 4), b(a.size()), m(a.size()), g(a.size());
        ASSERT_TRUE(sheet.cutIcon(0, a.data(), m.data(), g.data()));
        ASSERT_TRUE(sheet.cutIcon(33, b.data(), m.data(), g.data()));
        EXPECT_NE(a, b);
    }
}

} // namespace
