// The pixel work of icons built from bitmap resources, apart from the
// platform: the size fallback, the themed colour table, the transparent
// colour and the 1-bit mask.
#pragma once

#include "base/vector.h"

// Which of the four images (16, 20, 24, 32 pixels; bit n set when image n is
// present) to draw at a size; -1 when none fits.
int iconSlotFor(unsigned int present, int size);

// The system colours the colour table is themed to (0x00BBGGRR each).
struct IconTheme {
    unsigned int windowText;
    unsigned int darkShadow;
    unsigned int buttonShadow;
    unsigned int window;
    unsigned int light;
};

// One colour-table entry (0x00BBGGRR) themed; the transparent key
// RGB(255, 192, 192) becomes black.
unsigned int themeIconColor(unsigned int rgb, IconTheme const& theme);
// The first entry equal to RGB(255, 192, 192), else 0.
unsigned int findTransparentIndex(unsigned int const* colors, unsigned int count);
// Bytes of one mask row: (width + 7) / 8 rounded up to 2.
unsigned int maskRowBytes(int width);
// Bytes of one source row of a 4- or 8-bit image, rounded up to 4.
unsigned int sourceRowBytes(int width, int bitsPerPixel);
// The mask rows from top to bottom (the source is bottom-up): 1 where the
// pixel's index is the transparent one. Empty when the pixels are too few.
vector<unsigned char> buildIconMask(unsigned char const* pixels, unsigned int pixelBytes, int width,
                                    int height, int bitsPerPixel, unsigned int transparentIndex);
