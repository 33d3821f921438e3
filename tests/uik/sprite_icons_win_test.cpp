// Sprite icons under the platform: cut from the drawn sheets (found through
// the downloaded-sheet paths), drawn normal and grey over white, checked
// pixel by pixel against the sheet, and saved as a picture.
#include <windows.h>

#include "uik/gdi.h"
#include "uik/sprite_icons.h"

#include "log_capture.h"
#include "uik/png_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using pngtest::Bytes;

const unsigned int Sizes[3] = {16, 24, 32};

// A 32-bit top-down memory bitmap, white, with icons drawn into it.
class Canvas {
public:
    // A negative height makes the bitmap top-down, so row y starts at bits[y * width]; every pixel
    // starts white with zero in the top byte.
    Canvas(int width, int height) : width(width), height(height) {
        BITMAPINFO info;
        ZeroMemory(&info, sizeof(info));
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits),
                                  nullptr, 0);
        old = SelectObject(dc, bitmap);
        for (int i = 0; i < width * height; ++i)
            bits[i] = 0x00FFFFFF;
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    bool draw(HICON icon, int x, int y, int size) {
        // GdiFlush makes sure queued drawing has reached the bitmap's bits before rgb reads them.
        bool ok = DrawIconEx(dc, x, y, icon, size, size, 0, nullptr, DI_NORMAL) != 0;
        GdiFlush();
        return ok;
    }
    // R, G, B of a pixel.
    Bytes rgb(int x, int y) const {
        // A 32-bit pixel is stored as B, G, R, unused in memory, so red is bits 16 to 23 of the
        // word.
        unsigned int p = bits[y * width + x];
        return Bytes{static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                     static_cast<unsigned char>(p)};
    }
    Bytes rgba() const {
        Bytes out;
        for (int i = 0; i < width * height; ++i) {
            Bytes p = rgb(i % width, i / width);
            out.insert(out.end(), p.begin(), p.end());
            // Alpha is always opaque, since the canvas itself was already blended over white.
            out.push_back(255);
        }
        return out;
    }

    int width, height;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    unsigned int* bits = nullptr;
};

// A sheet pixel over white, as an icon of that pixel draws.
Bytes overWhite(unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
    auto blend = [a](unsigned char c) {
        // Mixes c with white by alpha, rounding to nearest: a = 255 gives c, a = 0 gives 255, and
        // c = 0 with a = 128 gives (32385 + 127) / 255 = 127.
        return static_cast<unsigned char>((c * a + 255 * (255 - a) + 127) / 255);
    };
    return Bytes{blend(r), blend(g), blend(b)};
}

// Channels may differ by one where the platform rounds its blending.
void expectNear(Bytes const& expected, Bytes const& actual, int x, int y) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(expected[i], actual[i], 1) << "channel " << i << " at " << x << "," << y;
    }
}

class SpriteIconsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Fresh sheet files are written for every size and set as the downloaded sheets; freeing
        // the cached icons afterwards makes the next getSpriteIcon read these files.
        folder = std::string(TOLVEX_BINARY_DIR) + "/test-tmp/sprite-sheets";
        ASSERT_TRUE(pngtest::writeSpriteSheets(folder));
        for (unsigned int size : Sizes)
            setDownloadedIconSheet(size, path(size).c_str());
        freeSpriteIcons();
    }
    void TearDown() override {
        // Empty paths and a final free leave no sheet or cached icon for later tests.
        for (unsigned int size : Sizes)
            setDownloadedIconSheet(size, string());
        freeSpriteIcons();
    }
    std::string path(unsigned int size) const {
        return folder + "/icons" + std::to_string(size) + ".png";
    }
    std::string folder;
};

TEST_F(SpriteIconsTest, DrawsTheSheetsPixelsNormalAndGrey) {
    const int n = 33;
    Reference<IIcon> icon = getSpriteIcon(n);
    ASSERT_NE(icon->getVariant(), icon.get());
    // The three sizes sit side by side with 2-pixel gaps (16 + 24 + 32 + 6 = 78 wide); normal
    // icons are drawn at y 0 and grey ones at y 33.
    Canvas canvas(16 + 24 + 32 + 6, 2 * 32 + 2);
    int x = 0;
    for (unsigned int size : Sizes) {
        SCOPED_TRACE(size);
        HICON normal = icon->getHandle(static_cast<int>(size));
        HICON grey = icon->getVariant()->getHandle(static_cast<int>(size));
        ASSERT_NE(nullptr, normal);
        ASSERT_NE(nullptr, grey);
        ASSERT_TRUE(canvas.draw(normal, x, 0, static_cast<int>(size)));
        ASSERT_TRUE(canvas.draw(grey, x, 33, static_cast<int>(size)));

        Bytes sheet = pngtest::drawSpriteSheet(size);
        // The sheet holds 32 icons per row, so index 33 sits in row 1, column 1, and each pixel
        // has 4 bytes.
        unsigned int sheetWidth = size * 32;
        for (unsigned int y = 0; y < size; ++y) {
            for (unsigned int col = 0; col < size; ++col) {
                unsigned char const* p =
                    &sheet[((size + y) * sheetWidth + size + col) * 4]; // icon 33: row 1, column 1
                unsigned char level = static_cast<unsigned char>((p[0] + p[1] + p[2]) / 3);
                expectNear(overWhite(p[0], p[1], p[2], p[3]), canvas.rgb(x + col, y), x + col, y);
                // The grey form is expected to be the mean of the three channels at half the
                // alpha.
                expectNear(overWhite(level, level, level, p[3] / 2), canvas.rgb(x + col, 33 + y),
                           x + col, 33 + y);
            }
        }
        x += static_cast<int>(size) + 2;
    }
    std::filesystem::create_directories(std::string(TOLVEX_BINARY_DIR) + "/screenshots");
    pngtest::writeFile(std::string(TOLVEX_BINARY_DIR) + "/screenshots/sprite-icons.png",
                       pngtest::encodePNG(canvas.rgba(), canvas.width, canvas.height));
}

TEST_F(SpriteIconsTest, IconsBeyondTheSheetsOrWithoutSheetsHaveNoHandles) {
    Reference<IIcon> beyond = getSpriteIcon(64);
    Reference<IIcon> negative = getSpriteIcon(-1);
    // Indexes 64 and -1 give icons with no handle at any size, each being its own variant.
    for (IIcon* icon : {beyond.get(), negative.get()}) {
        for (unsigned int size : Sizes)
            EXPECT_EQ(nullptr, icon->getHandle(static_cast<int>(size)));
        EXPECT_EQ(icon, icon->getVariant());
    }

    // Without the 16-pixel sheet the icon has no variant, though its larger
    // sizes are there; once the sheets are freed a new one is read.
    setDownloadedIconSheet(16, (folder + "/missing.png").c_str());
    freeSpriteIcons();
    LogCapture log;
    Reference<IIcon> partial = getSpriteIcon(1);
    // The missing 16-pixel sheet is logged once, while the 24-pixel sheet is still read.
    EXPECT_EQ("ERROR: could not open icons file\n", log.text());
    EXPECT_EQ(nullptr, partial->getHandle());
    EXPECT_NE(nullptr, partial->getHandle(24));
    EXPECT_EQ(partial.get(), partial->getVariant());

    setDownloadedIconSheet(16, path(16).c_str());
    // Setting the path again is not enough while the failed read is cached; only after
    // freeSpriteIcons does the next icon get a handle.
    EXPECT_EQ(nullptr, Reference<IIcon>(getSpriteIcon(1))->getHandle());
    freeSpriteIcons();
    EXPECT_NE(nullptr, Reference<IIcon>(getSpriteIcon(1))->getHandle());
}

} // namespace
