// Icon pixel work.
#include "uik/icon_image.h"

int iconSlotFor(unsigned int present, int size) {
    // Bits 1, 2, 4 and 8 mark the 16, 20, 24 and 32 slots. Example: a size of 18 with no 20-pixel
    // image takes the 16-pixel one.
    bool has16 = present & 1, has20 = present & 2, has24 = present & 4, has32 = present & 8;
    if (size <= 16 && has16)
        return 0;
    if (size <= 20) {
        if (has20)
            return 1;
        if (has16)
            return 0;
    }
    if (size <= 24 && has24)
        return 2;
    if (has32)
        return 3;
    // Larger sizes fall back to 16; -1 when nothing fits, for instance a size of 24 with only 20
    // present.
    return has16 ? 0 : -1;
}

namespace {

// Red is in the low byte, green next and blue above it.
unsigned int rgb(int r, int g, int b) {
    return static_cast<unsigned int>(r) | static_cast<unsigned int>(g) << 8 |
           static_cast<unsigned int>(b) << 16;
}

int channel(unsigned int color, int shift) {
    return static_cast<int>((color >> shift) & 0xFF);
}

// Scales by light / 192: c = 128 with light 224 gives 149, capped at 255.
int lighten(int c, int light) {
    int v = c * light / 192;
    return v > 255 ? 255 : v;
}

} // namespace

unsigned int themeIconColor(unsigned int color, IconTheme const& theme) {
    if (color == rgb(0, 0, 0))
        return theme.windowText;
    if (color == rgb(64, 64, 64))
        return theme.darkShadow;
    if (color == rgb(128, 128, 128))
        return theme.buttonShadow;
    // The transparency key becomes black.
    if (color == rgb(255, 192, 192))
        return 0;
    if (color == rgb(255, 255, 255))
        return theme.window;
    return rgb(lighten(channel(color, 0), channel(theme.light, 0)),
               lighten(channel(color, 8), channel(theme.light, 8)),
               lighten(channel(color, 16), channel(theme.light, 16)));
}

unsigned int findTransparentIndex(unsigned int const* colors, unsigned int count) {
    for (unsigned int i = 0; i < count; ++i) {
        // Only the low 24 bits are compared; without a match index 0 is taken as transparent.
        if ((colors[i] & 0xFFFFFF) == rgb(255, 192, 192))
            return i;
    }
    return 0;
}

unsigned int maskRowBytes(int width) {
    // Whole bytes rounded up to an even count: width 20 gives 3 bytes, then 4.
    unsigned int bytes = (static_cast<unsigned int>(width) + 7) / 8;
    return (bytes + 1) & ~1u;
}

unsigned int sourceRowBytes(int width, int bitsPerPixel) {
    unsigned int bytes = bitsPerPixel == 4 ? (static_cast<unsigned int>(width) + 1) / 2
                                           : static_cast<unsigned int>(width);
    // Rows are padded to 4 bytes: width 20 gives 10 bytes at 4 bits, then 12, and 20 at 8 bits.
    return (bytes + 3) & ~3u;
}

vector<unsigned char> buildIconMask(unsigned char const* pixels, unsigned int pixelBytes, int width,
                                    int height, int bitsPerPixel, unsigned int transparentIndex) {
    vector<unsigned char> mask;
    if (width <= 0 || height <= 0)
        return mask;
    unsigned int srcRow = sourceRowBytes(width, bitsPerPixel);
    unsigned int dstRow = maskRowBytes(width);
    // Too little pixel data gives an empty mask, just as a bad size does.
    if (static_cast<unsigned long long>(srcRow) * height > pixelBytes)
        return mask;
    mask.resize(dstRow * static_cast<unsigned int>(height), 0);
    for (int y = 0; y < height; ++y) {
        // The source is read bottom-up and the mask written top-down.
        unsigned char const* src = pixels + srcRow * static_cast<unsigned int>(height - 1 - y);
        unsigned char* dst = mask.data() + dstRow * static_cast<unsigned int>(y);
        for (int x = 0; x < width; ++x) {
            unsigned int index;
            if (bitsPerPixel == 4)
                index = (x % 2 == 0) ? (src[x / 2] >> 4) : (src[x / 2] & 0x0F);
            else
                index = src[x];
            if (index == transparentIndex)
                dst[x / 8] = static_cast<unsigned char>(dst[x / 8] | (0x80 >> (x % 8)));
        }
    }
    return mask;
}
