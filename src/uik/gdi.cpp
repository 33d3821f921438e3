// Icons, cursors, bitmaps, brushes, pens and fonts.
#include <windows.h>

#include "uik/gdi.h"

#include "base/stream.h"
#include "uik/dc.h"
#include "uik/dpi.h"
#include "uik/icon_image.h"
#include "uik/invariant.h"

namespace {

// GetLastError as an unsigned number, so the log stream prints it as a plain code.
unsigned int lastError() {
    return static_cast<unsigned int>(GetLastError());
}

// A cursor keeps its handle in the 16-pixel slot and frees it as a cursor.
class Cursor : public IIcon {
public:
    // Only the 16-pixel slot holds the handle; the other slots and the variant stay null.
    explicit Cursor(HCURSOR handle) : IIcon(handle, nullptr, nullptr, nullptr, nullptr) {}
    // The slot is nulled after DestroyCursor so that ~IIcon, which calls DestroyIcon on every
    // non-null slot, does not free the same handle again as an icon.
    ~Cursor() override {
        if (m_handles[Size16])
            DestroyCursor(m_handles[Size16]);
        m_handles[Size16] = nullptr;
    }
};

// One image of an icon built from a 4- or 8-bit bitmap resource; null when
// the resource is missing (a broken invariant for a required one) or bad.
HICON iconFromBitmapResource(HINSTANCE instance, int id, bool required) {
    // Resource type 2 is the standard bitmap resource type (RT_BITMAP); each step below runs only
    // if the one before it gave a handle.
    HRSRC resource = FindResourceA(instance, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2));
    HGLOBAL loaded = resource ? LoadResource(instance, resource) : nullptr;
    if (resource && !loaded)
        logStream << "ERROR: LoadResource failed error=" << lastError() << endl;
    void const* data = loaded ? LockResource(loaded) : nullptr;
    if (loaded && !data)
        logStream << "ERROR: could not lock bitmap error=" << lastError() << endl;
    // A size of 0 without a resource makes the header-size check below fail.
    DWORD dataSize = resource ? SizeofResource(instance, resource) : 0;
    // A missing optional image quietly yields null; a missing required one is logged and reported
    // through toolkitAssert.
    if (!data) {
        if (!required)
            return nullptr;
        logStream << "ERROR: Bitmap not found id=" << id << ", error=" << lastError() << endl;
        toolkitAssert("uik/gdi", __LINE__);
    }
    if (dataSize < sizeof(BITMAPINFOHEADER)) {
        logStream << "ERROR: bad bmp format id=" << id << endl;
        return nullptr;
    }
    BITMAPINFOHEADER const* header = static_cast<BITMAPINFOHEADER const*>(data);
    // Accepted: one plane, 4 or 8 bits, no compression, positive width and height, and a header at
    // least the standard size. A positive height means the rows are stored bottom-up, which
    // buildIconMask relies on.
    if (header->biPlanes != 1 || (header->biBitCount != 4 && header->biBitCount != 8) ||
        header->biCompression != BI_RGB || header->biWidth <= 0 || header->biHeight <= 0 ||
        header->biSize < sizeof(*header)) {
        logStream << "ERROR: bad bmp format id=" << id << "biPlanes=" << header->biPlanes
                  << ", biBitCount=" << header->biBitCount
                  << ", biCompression=" << static_cast<unsigned int>(header->biCompression) << endl;
        return nullptr;
    }
    int width = header->biWidth, height = header->biHeight, bits = header->biBitCount;
    // biClrUsed of 0 means a full palette: 256 entries at 8 bits, 16 at 4 bits. The cap at 256
    // keeps the loops inside info.colors and table32.
    unsigned int colors = header->biClrUsed ? header->biClrUsed : (bits == 8 ? 256 : 16);
    if (colors > 256)
        colors = 256;
    // The colour table starts biSize bytes in, so a header larger than BITMAPINFOHEADER is skipped
    // correctly; the pixels follow four bytes per colour.
    unsigned char const* table = static_cast<unsigned char const*>(data) + header->biSize;
    unsigned char const* pixels = table + colors * 4;
    unsigned char const* end = static_cast<unsigned char const*>(data) + dataSize;
    // The pixels > end test comes first so end - pixels is never negative. Example: 16 by 16 at 4
    // bits needs a row of 8 bytes, so 128 bytes after the table. The product is taken in 64 bits
    // so a huge height cannot wrap it.
    if (pixels > end || static_cast<unsigned long long>(sourceRowBytes(width, bits)) * height >
                            static_cast<unsigned long long>(end - pixels)) {
        logStream << "ERROR: bad bmp format id=" << id << "biPlanes=" << header->biPlanes
                  << ", biBitCount=" << header->biBitCount
                  << ", biCompression=" << static_cast<unsigned int>(header->biCompression) << endl;
        return nullptr;
    }

    // A header followed by a full 256-entry table, so its address can be passed as a BITMAPINFO.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[256];
    } info;
    // Zeroing leaves any entries past the used colours black.
    ZeroMemory(&info, sizeof(info));
    info.header = *header;
    // Here the colours follow the header directly, unlike in the resource, so biSize must be the
    // standard size.
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    unsigned int table32[256];
    for (unsigned int i = 0; i < colors; ++i) {
        RGBQUAD const* q = reinterpret_cast<RGBQUAD const*>(table) + i;
        // RGBQUAD stores blue, green, red, but RGB builds red in the low byte, the layout
        // themeIconColor and findTransparentIndex compare against.
        table32[i] = RGB(q->rgbRed, q->rgbGreen, q->rgbBlue);
    }
    // Taken from the original colours before theming, since theming turns the transparent key into
    // black.
    unsigned int transparent = findTransparentIndex(table32, colors);
    // Current system colours, so the icon follows the colour scheme in force when it is loaded.
    IconTheme theme = {GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_3DDKSHADOW),
                       GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_WINDOW),
                       GetSysColor(COLOR_3DLIGHT)};
    for (unsigned int i = 0; i < colors; ++i) {
        unsigned int c = themeIconColor(table32[i], theme);
        info.colors[i].rgbRed = GetRValue(c);
        info.colors[i].rgbGreen = GetGValue(c);
        info.colors[i].rgbBlue = GetBValue(c);
    }

    HDC screen = GetDC(nullptr);
    if (!screen) {
        logStream << "ERROR: loadIconFromBitmap could not get ScreenDC" << endl;
        return nullptr;
    }
    // CBM_INIT fills the screen-compatible bitmap from the pixel indices, read through the themed
    // palette.
    HBITMAP color = CreateDIBitmap(screen, &info.header, CBM_INIT, pixels,
                                   reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (!color) {
        logStream << "ERROR: CreateDIBitmap failed" << endl;
        return nullptr;
    }
    // The mask comes from the original palette indices: a set bit marks a transparent pixel.
    vector<unsigned char> maskBits = buildIconMask(pixels, static_cast<unsigned int>(end - pixels),
                                                   width, height, bits, transparent);
    // A 1-bit bitmap with even-byte rows, the alignment CreateBitmap expects, which is what
    // maskRowBytes gives.
    HBITMAP mask = CreateBitmap(width, height, 1, 1, maskBits.data());
    if (!mask) {
        logStream << "ERROR: CreateMaskBitmap failed" << endl;
        DeleteObject(color);
        return nullptr;
    }
    ICONINFO ii;
    ii.fIcon = TRUE;
    ii.xHotspot = ii.yHotspot = 0;
    ii.hbmMask = mask;
    ii.hbmColor = color;
    // The icon keeps its own copies of the bitmaps, so both are deleted below whether or not it
    // was created.
    HICON icon = CreateIconIndirect(&ii);
    if (!icon)
        logStream << "ERROR: CreateIconIndirect failed error=" << lastError() << endl;
    DeleteObject(mask);
    DeleteObject(color);
    return icon;
}

// Loaded at exactly size by size pixels with no flags; null when the image is missing.
HICON loadIconImage(HINSTANCE instance, int id, int size) {
    return static_cast<HICON>(
        LoadImageA(instance, MAKEINTRESOURCEA(id), IMAGE_ICON, size, size, 0));
}

// One buffer shared by all callers of getGUILogFont and overwritten by each call.
LOGFONTW g_guiLogFont;

// The extra reference is never released, so the fonts held in the static pointers below stay
// alive.
IFont* permanentFont(HFONT handle, int size) {
    IFont* font = createFont(handle, size);
    font->addRef();
    return font;
}

} // namespace

// The icon takes over the four handles and frees them in its destructor; the variant is held by
// reference.
IIcon::IIcon(HICON__* h16, HICON__* h20, HICON__* h24, HICON__* h32, IIcon* variant)
    : m_variant(variant) {
    m_handles[Size16] = h16;
    m_handles[Size20] = h20;
    m_handles[Size24] = h24;
    m_handles[Size32] = h32;
}

IIcon::~IIcon() {
    for (int i = 0; i < SizeCount; ++i) {
        if (m_handles[i])
            DestroyIcon(m_handles[i]);
    }
}

// Bit i is set when slot i holds a handle. Example: only 16 and 32 present gives 9, and a request
// for 24 gets the 32-pixel slot from iconSlotFor.
HICON__* IIcon::getHandle(int size) {
    unsigned int present = 0;
    for (int i = 0; i < SizeCount; ++i) {
        if (m_handles[i])
            present |= 1u << i;
    }
    int slot = iconSlotFor(present, size);
    return slot < 0 ? nullptr : m_handles[slot];
}

IIcon* createIcon(HICON__* h16, HICON__* h20, HICON__* h24, HICON__* h32) {
    return new IIcon(h16, h20, h24, h32, nullptr);
}

// Only the 16-pixel image is required. The 20- and 24-pixel images both come from resource id +
// 2000, loaded at those two sizes, and the 32-pixel one from id + 3000; for id 100 that is 2100
// and 3100.
IIcon* loadIcon(HINSTANCE__* instance, int id) {
    HICON h16 = loadIconImage(instance, id, 16);
    if (!h16) {
        logStream << "Icon not found instance=" << static_cast<void const*>(instance)
                  << ", id=" << id << endl;
        return nullptr;
    }
    return new IIcon(h16, loadIconImage(instance, id + 2000, 20),
                     loadIconImage(instance, id + 2000, 24), loadIconImage(instance, id + 3000, 32),
                     nullptr);
}

IIcon* loadIconFromBitmap(HINSTANCE__* instance, int id, int variantId) {
    // The variant is loaded first with variant id 0, so it has no variant of its own; the
    // Reference releases it again if the main image fails.
    Reference<IIcon> variant(variantId ? loadIconFromBitmap(instance, variantId, 0) : nullptr);
    HICON h16 = iconFromBitmapResource(instance, id, true);
    if (!h16)
        return nullptr;
    // Optional images at id + 1000, + 2000 and + 3000, one per larger size; for id 300 that is
    // 1300, 2300 and 3300.
    return new IIcon(h16, iconFromBitmapResource(instance, id + 1000, false),
                     iconFromBitmapResource(instance, id + 2000, false),
                     iconFromBitmapResource(instance, id + 3000, false), variant);
}

IIcon* loadCursor(HINSTANCE__* instance, int id) {
    // Loaded as a 32 by 32 cursor in VGA colours.
    HCURSOR cursor = static_cast<HCURSOR>(
        LoadImageA(instance, MAKEINTRESOURCEA(id), IMAGE_CURSOR, 32, 32, LR_VGACOLOR));
    if (!cursor) {
        logStream << "Cursor not found instance=" << static_cast<void const*>(instance)
                  << ", id=" << id << endl;
        return nullptr;
    }
    return new Cursor(cursor);
}

IIcon* loadCursor(char const* name) {
    // A system cursor by name, wrapped like a resource cursor.
    HCURSOR cursor = LoadCursorA(nullptr, name);
    return cursor ? new Cursor(cursor) : nullptr;
}

IBitmap::~IBitmap() {
    if (m_handle)
        DeleteObject(m_handle);
}

IBrush::~IBrush() {
    if (m_handle)
        DeleteObject(m_handle);
}

IPen::~IPen() {
    if (m_handle)
        DeleteObject(m_handle);
}

IBitmap* createBitmap(HBITMAP__* handle) {
    return new IBitmap(handle);
}

IBitmap* loadBitmap(HINSTANCE__* instance, int id) {
    HBITMAP bitmap = LoadBitmapA(instance, MAKEINTRESOURCEA(id));
    if (!bitmap) {
        logStream << "Bitmap not found id=" << id << endl;
        return nullptr;
    }
    return new IBitmap(bitmap);
}

IBrush* createStockBrush(int index) {
    HGDIOBJ object = GetStockObject(index);
    if (!object) {
        logStream << "GetStockObject failed error=" << lastError() << endl;
        return nullptr;
    }
    return new IBrush(static_cast<HBRUSH>(object));
}

IBrush* createSolidBrush(Color const& color) {
    HBRUSH brush = CreateSolidBrush(color.value());
    if (!brush) {
        logStream << "CreateSolidBrush failed error=" << lastError() << endl;
        return nullptr;
    }
    return new IBrush(brush);
}

IBrush* createHatchBrush(int style, Color const& color) {
    HBRUSH brush = CreateHatchBrush(style, color.value());
    if (!brush) {
        logStream << "CreateHatchBrush failed error=" << lastError() << endl;
        return nullptr;
    }
    return new IBrush(brush);
}

IBrush* createPatternBrush(HINSTANCE__* instance, int id) {
    HBITMAP bitmap = LoadBitmapA(instance, MAKEINTRESOURCEA(id));
    if (!bitmap) {
        logStream << "Bitmap not found id=" << id << endl;
        return nullptr;
    }
    HBRUSH brush = CreatePatternBrush(bitmap);
    // The bitmap is freed whether or not the brush was made.
    DeleteObject(bitmap);
    if (!brush) {
        logStream << "CreatePatternBrush failed error=" << lastError() << endl;
        return nullptr;
    }
    return new IBrush(brush);
}

IPen* createStockPen(int index) {
    return new IPen(static_cast<HPEN>(GetStockObject(index)));
}

IPen* createPen(int style, int width, Color const& color) {
    HPEN pen = CreatePen(style, width, color.value());
    if (!pen) {
        logStream << "CreatePen failed error=" << lastError() << endl;
        return nullptr;
    }
    return new IPen(pen);
}

IPen* createPen(Color const& color) {
    // A solid pen one pixel wide.
    return createPen(PS_SOLID, 1, color);
}

// The DPI in force now is remembered, so getHandle can tell when the font must be re-created.
IFont::IFont(HFONT__* handle, int size) : m_handle(handle), m_size(size), m_dpi(getDPI()) {}

IFont::~IFont() {
    logStream << "WARNING: deleting font h=" << static_cast<void const*>(m_handle) << endl;
    if (m_handle)
        DeleteObject(m_handle);
}

// On a DPI change the font's description is read back, the old handle is deleted and a new one is
// made with the height for the new DPI. Example: size 11 at 144 DPI gives 11 * 144 / 96 = 16 in
// integer division, so height -16.
HFONT__* IFont::getHandle() {
    if (!m_handle)
        return nullptr;
    unsigned int dpi = getDPI();
    if (dpi != m_dpi) {
        logStream << "rescale font " << m_dpi << " to " << dpi << endl;
        LOGFONTW lf;
        ZeroMemory(&lf, sizeof(lf));
        GetObjectW(m_handle, sizeof(lf), &lf);
        if (!DeleteObject(m_handle))
            logStream << "font delete failed" << endl;
        lf.lfHeight = fontHeightFor(m_size, dpi);
        m_handle = CreateFontIndirectW(&lf);
        m_dpi = dpi;
    }
    return m_handle;
}

bool IFont::isMonospaced() {
    // Without a screen context nothing can be measured: not monospaced.
    Reference<IDC> dc(createScreenDC());
    if (!dc || !dc->selectFont(this))
        return false;
    return dc->getTextSize("W") == dc->getTextSize("i");
}

IFont* createFont(HFONT__* handle, int size) {
    return new IFont(handle, size);
}

// Weight 700 for bold, 400 otherwise. No face name is given, so the font is chosen by pitch and
// family only: fixed pitch in the modern family, or variable pitch.
IFont* createFont(int size, bool bold, bool italic, bool fixed, int charset) {
    unsigned int dpi = ensureDPI();
    HFONT font =
        CreateFontA(fontHeightFor(size, dpi), 0, 0, 0, bold ? 700 : 400, italic, FALSE, FALSE,
                    static_cast<DWORD>(charset), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DRAFT_QUALITY, fixed ? (FIXED_PITCH | FF_MODERN) : VARIABLE_PITCH, nullptr);
    if (!font) {
        logStream << "CreateFont failed error=" << lastError() << endl;
        return nullptr;
    }
    return new IFont(font, size);
}

// Each call refreshes the shared buffer from the stock GUI font and sets its height to size 11 at
// the current DPI; every caller gets the same pointer.
tagLOGFONTW* getGUILogFont() {
    unsigned int dpi = ensureDPI();
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(LOGFONTW), &g_guiLogFont);
    g_guiLogFont.lfHeight = fontHeightFor(11, dpi);
    return &g_guiLogFont;
}

IFont* getDefaultGUIFont() {
    // Made on the first call only; later DPI changes are handled through IFont::getHandle.
    static IFont* font = permanentFont(CreateFontIndirectW(getGUILogFont()), 11);
    return font;
}

IFont* getDefaultBoldFont() {
    static IFont* font = [] {
        // The shared buffer is copied before it is changed, so later getGUILogFont calls are not
        // affected.
        LOGFONTW lf = *getGUILogFont();
        lf.lfWeight = 700;
        return permanentFont(CreateFontIndirectW(&lf), 11);
    }();
    return font;
}

IFont* getDefaultItalicFont() {
    static IFont* font = [] {
        LOGFONTW lf = *getGUILogFont();
        lf.lfItalic = TRUE;
        return permanentFont(CreateFontIndirectW(&lf), 11);
    }();
    return font;
}

IFont* getAnsiFixedFont() {
    static IFont* font = [] {
        LOGFONTW lf;
        ZeroMemory(&lf, sizeof(lf));
        // The stock ANSI fixed font's description, resized to size 11 at the current DPI.
        GetObjectW(GetStockObject(ANSI_FIXED_FONT), sizeof(lf), &lf);
        lf.lfHeight = fontHeightFor(11, ensureDPI());
        return permanentFont(CreateFontIndirectW(&lf), 11);
    }();
    return font;
}
