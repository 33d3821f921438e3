// One icon sprite sheet: a PNG of 32 icons in each row, all of one size (16,
// 24 or 32 pixels), decoded once and kept as 8-bit RGBA. Icon n lies in row
// n / 32 and column n mod 32. Cutting an icon gives the three images the
// platform turns into icons: the colour image, the transparency mask and a
// grey, half-transparent image for a disabled look.
#pragma once

#include "base/string.h"

struct HICON__;

enum { SpriteIconsPerRow = 32, MaxSpriteIconSize = 32 };

class SpriteSheet {
public:
    explicit SpriteSheet(unsigned int iconSize)
        : m_width(0), m_height(0), m_iconSize(iconSize), m_pixels(nullptr) {}
    ~SpriteSheet();
    SpriteSheet(SpriteSheet const&) = delete;
    SpriteSheet& operator=(SpriteSheet const&) = delete;

    // Reads the sheet from the file named first, or from the fallback when
    // that cannot be opened (an empty fallback means none). A file that is no
    // PNG, or not 32 icons of this size wide, leaves the sheet without pixels.
    void load(string const& name, string const& fallback);

    bool hasPixels() const { return m_pixels != nullptr; }
    unsigned int width() const { return m_width; }
    unsigned int height() const { return m_height; }
    unsigned int iconSize() const { return m_iconSize; }

    // The images of icon n, each iconSize x iconSize pixels of 4 bytes, rows
    // top-down, in the platform's byte order: colour B, G, R, A; mask
    // 0x00FFFFFF (little-endian) where the pixel is fully transparent, else
    // 0; grey g, g, g, A / 2 with g = (R + G + B) / 3. False when the sheet
    // has no pixels or the icon does not lie wholly inside it.
    bool cutIcon(int n, unsigned char* color, unsigned char* mask, unsigned char* grey) const;

    // The platform icon of number n, its grey icon stored through grey; null
    // (and a null grey) when the icon cannot be cut or a platform call failed.
    HICON__* loadSpriteIcon(int n, HICON__** grey) const;

private:
    unsigned int m_width;
    unsigned int m_height;
    unsigned int m_iconSize;
    unsigned char* m_pixels;
};

// Makes a sprite sheet of the icon size from a file, as SpriteSheet::load.
SpriteSheet* loadSpriteSheet(string const& name, string const& fallback, unsigned int iconSize);
