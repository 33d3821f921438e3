// Sprite sheets: reading, the size rule, cutting icons, and the paths of the
// device's downloaded sheets.
#include "uik/sprite_sheet.h"

#include "base/stream.h"
#include "uik/png_reader.h"
#include "uik/sprite_icons.h"

#include <stdlib.h>

namespace {

// 16 maps to slot 0, 24 to slot 1 and every other size to slot 2. Callers check isSheetSize first,
// so 32 is the only other size that reaches slot 2.
string& downloadedSheet(unsigned int iconSize) {
    static string paths[3];
    return paths[iconSize == 16 ? 0 : iconSize == 24 ? 1 : 2];
}

bool isSheetSize(unsigned int iconSize) {
    return iconSize == 16 || iconSize == 24 || iconSize == 32;
}

} // namespace

SpriteSheet::~SpriteSheet() {
    free(m_pixels);
}

// The sheet starts out empty, so one whose file is missing or bad holds no pixels and cutIcon
// refuses every number. The plain name is tried first and the fallback only when it cannot be
// opened; with no fallback, a missing file is not logged.
void SpriteSheet::load(string const& name, string const& fallback) {
    free(m_pixels);
    m_pixels = nullptr;
    m_width = m_height = 0;
    FILE* file = fopen(name.c_str(), "rb");
    if (!file) {
        if (fallback.empty())
            return;
        file = fopen(fallback.c_str(), "rb");
        if (!file) {
            logStream << "ERROR: could not open icons file" << endl;
            return;
        }
    }
    m_pixels = loadPNG(file, &m_width, &m_height);
    fclose(file);
    // The width must give exactly the icon size per column. For 16 pixels a width of 512 passes,
    // and so does 527 by integer division; 256 does not.
    if (m_width / SpriteIconsPerRow != m_iconSize) {
        logStream << "ERROR: sprite png should have 32 icons in a row" << endl;
        free(m_pixels);
        m_pixels = nullptr;
        logStream << "ERROR: loadPNG failed" << endl;
    } else if (!m_pixels) {
        logStream << "ERROR: loadPNG failed" << endl;
    }
}

bool SpriteSheet::cutIcon(int n, unsigned char* color, unsigned char* mask,
                          unsigned char* grey) const {
    if (!m_pixels || n < 0)
        return false;
    // Icons run left to right, 32 per row. n = 37 is row 1, column 5, and with 24-pixel icons it
    // needs a sheet at least 48 pixels high.
    unsigned int row = static_cast<unsigned int>(n) / SpriteIconsPerRow;
    unsigned int column = static_cast<unsigned int>(n) % SpriteIconsPerRow;
    unsigned int size = m_iconSize;
    if ((static_cast<unsigned long long>(row) + 1) * size > m_height)
        return false;
    for (unsigned int y = 0; y < size; ++y) {
        unsigned char const* source =
            m_pixels + ((static_cast<size_t>(row) * size + y) * m_width + column * size) * 4;
        for (unsigned int x = 0; x < size; ++x, source += 4) {
            unsigned int at = (y * size + x) * 4;
            // PNG pixels are RGBA, while the device bitmap takes BGRA. The mask is 0xFF where a
            // pixel is fully transparent and 0 elsewhere. Grey is the plain mean of r, g and b at
            // half the alpha, so (200, 100, 0, 255) gives level 100 and alpha 127.
            unsigned char r = source[0], g = source[1], b = source[2], a = source[3];
            color[at] = b;
            color[at + 1] = g;
            color[at + 2] = r;
            color[at + 3] = a;
            unsigned char transparent = a == 0 ? 0xFF : 0;
            mask[at] = mask[at + 1] = mask[at + 2] = transparent;
            mask[at + 3] = 0;
            unsigned char level = static_cast<unsigned char>((r + g + b) / 3);
            grey[at] = grey[at + 1] = grey[at + 2] = level;
            grey[at + 3] = static_cast<unsigned char>(a / 2);
        }
    }
    return true;
}

SpriteSheet* loadSpriteSheet(string const& name, string const& fallback, unsigned int iconSize) {
    SpriteSheet* sheet = new SpriteSheet(iconSize);
    sheet->load(name, fallback);
    return sheet;
}

void setDownloadedIconSheet(unsigned int iconSize, string const& path) {
    if (isSheetSize(iconSize))
        downloadedSheet(iconSize) = path;
}

string getDownloadedIconSheet(unsigned int iconSize) {
    return isSheetSize(iconSize) ? downloadedSheet(iconSize) : string();
}
