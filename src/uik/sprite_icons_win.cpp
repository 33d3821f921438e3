// Sprite icons on Windows: an icon's colour, mask and grey images become
// device bitmaps and then two icons (normal and grey) sharing the mask; the
// three sheets are loaded together on first use.
#include <windows.h>

#include "uik/sprite_icons.h"

#include "base/stream.h"
#include "uik/gdi.h"
#include "uik/sprite_sheet.h"

namespace {

// Index i of both arrays and of g_sheets is the same sheet, from 16 to 32 pixels, and
// getSpriteIcon passes their icons to IIcon in that order.
const unsigned int SheetSizes[3] = {16, 24, 32};
char const* const SheetNames[3] = {"icons16.png", "icons24.png", "icons32.png"};

SpriteSheet* g_sheets[3] = {nullptr, nullptr, nullptr};
bool g_loaded = false;

// Runs once until freeSpriteIcons resets g_loaded. loadSpriteSheet returns a sheet even when no
// file loads, so every slot is non-null afterwards, which getSpriteIcon relies on when it calls
// through them unchecked.
void loadSheets() {
    if (g_loaded)
        return;
    for (int i = 0; i < 3; ++i)
        g_sheets[i] =
            loadSpriteSheet(SheetNames[i], getDownloadedIconSheet(SheetSizes[i]), SheetSizes[i]);
    g_loaded = true;
}

// The header of one top-down 32-bit icon image.
BITMAPINFOHEADER iconHeader(unsigned int size) {
    BITMAPINFOHEADER header;
    ZeroMemory(&header, sizeof(header));
    header.biSize = sizeof(header);
    header.biWidth = static_cast<LONG>(size);
    // A negative height makes the bitmap top-down, matching cutIcon, which writes the icon's top
    // row first.
    header.biHeight = -static_cast<LONG>(size);
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    header.biXPelsPerMeter = 2834;
    header.biYPelsPerMeter = 2834;
    return header;
}

HICON makeIcon(HBITMAP mask, HBITMAP color) {
    ICONINFO info;
    info.fIcon = TRUE;
    info.xHotspot = info.yHotspot = 0;
    info.hbmMask = mask;
    info.hbmColor = color;
    HICON icon = CreateIconIndirect(&info);
    if (!icon)
        logStream << "ERROR: CreateIconIndirect failed error=" << GetLastError() << endl;
    return icon;
}

void deleteBitmap(HBITMAP bitmap) {
    if (bitmap)
        DeleteObject(bitmap);
}

void destroyIcon(HICON icon) {
    if (icon)
        DestroyIcon(icon);
}

} // namespace

HICON__* SpriteSheet::loadSpriteIcon(int n, HICON__** grey) const {
    *grey = nullptr;
    // These stack buffers are sized for the largest icon; the size check below stops a sheet with
    // larger icons from overrunning them.
    unsigned char color[MaxSpriteIconSize * MaxSpriteIconSize * 4];
    unsigned char mask[MaxSpriteIconSize * MaxSpriteIconSize * 4];
    unsigned char greyed[MaxSpriteIconSize * MaxSpriteIconSize * 4];
    if (m_iconSize > MaxSpriteIconSize || !cutIcon(n, color, mask, greyed))
        return nullptr;
    HDC screen = GetDC(nullptr);
    if (!screen) {
        logStream << "ERROR: loadSpriteIcon could not get ScreenDC" << endl;
        return nullptr;
    }
    BITMAPINFOHEADER header = iconHeader(m_iconSize);
    BITMAPINFO const* info = reinterpret_cast<BITMAPINFO const*>(&header);
    HBITMAP colorBitmap = CreateDIBitmap(screen, &header, CBM_INIT, color, info, DIB_RGB_COLORS);
    HBITMAP maskBitmap = CreateDIBitmap(screen, &header, CBM_INIT, mask, info, DIB_RGB_COLORS);
    HBITMAP greyBitmap = CreateDIBitmap(screen, &header, CBM_INIT, greyed, info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    HICON icon = nullptr;
    // The grey icon is made only after the normal one succeeds, and it reuses the same mask. A
    // missing grey bitmap just leaves *grey null.
    if (!colorBitmap || !maskBitmap) {
        logStream << "ERROR: CreateDIBitmap failed" << endl;
    } else {
        icon = makeIcon(maskBitmap, colorBitmap);
        if (icon && greyBitmap)
            *grey = makeIcon(maskBitmap, greyBitmap);
    }
    // CreateIconIndirect copies the bitmaps into the icon, so all three are deleted whatever
    // happened above.
    deleteBitmap(colorBitmap);
    deleteBitmap(maskBitmap);
    deleteBitmap(greyBitmap);
    return icon;
}

IIcon* getSpriteIcon(int n) {
    loadSheets();
    HICON normal[3], grey[3];
    for (int i = 0; i < 3; ++i)
        normal[i] = g_sheets[i]->loadSpriteIcon(n, &grey[i]);
    IIcon* variant = nullptr;
    // grey[0] alone decides whether there is a variant, even when grey[1] or grey[2] exists.
    if (grey[0]) {
        variant = new IIcon(grey[0], nullptr, grey[1], grey[2], nullptr);
    } else {
        // Without the 16-pixel grey image there is no variant to own them.
        destroyIcon(grey[1]);
        destroyIcon(grey[2]);
    }
    return new IIcon(normal[0], nullptr, normal[1], normal[2], variant);
}

// Icons already made stay usable: they were built from copies of the pixels, not from the sheet's
// memory.
void freeSpriteIcons() {
    for (int i = 0; i < 3; ++i) {
        delete g_sheets[i];
        g_sheets[i] = nullptr;
    }
    g_loaded = false;
}
