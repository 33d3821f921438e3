// The system's caption buttons draw their glyphs from the Marlett symbol
// font. Without it (a Wine set up without its own fonts) every caption shows
// the letters "0 1 r" in place of the minimise, maximise and close glyphs.
// The font must be the one selected, and its close glyph must not be the
// letter it is coded as.
#include <windows.h>

#include "widgets/widget_gui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int const CELL = 48;

// The ink of one character drawn black on white in a font, as a mask.
std::vector<bool> inkOf(HFONT font, char c) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, CELL, CELL);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont = SelectObject(dc, font);
    RECT all = {0, 0, CELL, CELL};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 4, 4, &c, 1);
    std::vector<bool> ink(CELL * CELL);
    for (int y = 0; y < CELL; ++y)
        for (int x = 0; x < CELL; ++x)
            ink[y * CELL + x] = GetPixel(dc, x, y) != RGB(255, 255, 255);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return ink;
}

HFONT fontNamed(char const* face, DWORD charset) {
    return CreateFontA(-32, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, charset, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH, face);
}

TEST(CaptionButtons, TheSymbolFontIsThereAndDrawsGlyphsNotLetters) {
    HFONT marlett = fontNamed("Marlett", SYMBOL_CHARSET);
    HFONT letters = fontNamed("Tahoma", ANSI_CHARSET);
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, marlett);
    char face[LF_FACESIZE] = "";
    GetTextFaceA(screen, sizeof face, face);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    EXPECT_STREQ("Marlett", face) << "the caption buttons' font is missing";

    // The close button is the glyph coded "r": an X, never the letter r.
    std::vector<bool> close = inkOf(marlett, 'r'), letter = inkOf(letters, 'r');
    int closeInk = 0, differing = 0;
    for (size_t i = 0; i < close.size(); ++i) {
        closeInk += close[i];
        differing += close[i] != letter[i];
    }
    EXPECT_GT(closeInk, 20);
    EXPECT_GT(differing, closeInk / 2) << "the close glyph drew as the letter r";
    DeleteObject(marlett);
    DeleteObject(letters);
}

// The caption buttons as the system draws them, kept as a picture; the close
// button's glyph is an X, the same mirrored left to right, which the
// letter r is not.
TEST(CaptionButtons, DrawTheirGlyphs) {
    int const size = 32;
    UINT const kinds[] = {DFCS_CAPTIONMIN, DFCS_CAPTIONMAX, DFCS_CAPTIONCLOSE};
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 3 * size, size);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (int i = 0; i < 3; ++i) {
        RECT button = {i * size, 0, (i + 1) * size, size};
        DrawFrameControl(dc, &button, DFC_CAPTION, kinds[i]);
    }
    Rect all(0, 0, 3 * size, size);
    EXPECT_TRUE(wgui::saveDCPNG(dc, all, wgui::screenshotDir() + "/caption_buttons.png"));
    COLORREF face = GetPixel(dc, 2 * size + 3, 3);
    int ink = 0, asymmetric = 0;
    for (int y = 4; y < size - 4; ++y)
        for (int x = 4; x < size - 4; ++x) {
            bool here = GetPixel(dc, 2 * size + x, y) != face;
            bool mirrored = GetPixel(dc, 3 * size - 1 - x, y) != face;
            ink += here;
            asymmetric += here != mirrored;
        }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    EXPECT_GT(ink, 10);
    EXPECT_LT(asymmetric, ink / 4) << "the close button drew a letter, not its glyph";
}

} // namespace
