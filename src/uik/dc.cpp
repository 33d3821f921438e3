// The device-context wrapper and its kinds: plain, window, memory, paint and
// off-screen contexts.
#include <windows.h>

#include "uik/dc.h"

#include "base/stream.h"
#include "uik/window.h"

namespace {

// Wraps a GDI device context in IDC. Its heap DCRecord keeps the owner window, the handle, the
// brush, pen, font and bitmap last selected (held by reference), and the object each first
// selection replaced. restoreObjects puts those originals back. The derived kinds call it in their
// destructors before they release, delete or end the context, so a held object is not left
// selected when the base destructor drops the references. WindowDC, MemoryDC and PaintDC pair
// GetDC or GetDCEx, CreateCompatibleDC and BeginPaint with ReleaseDC, DeleteDC and EndPaint.
// BitmapDC draws into a memory bitmap and copies it onto its target when destroyed.
RECT toRECT(Rect const& r) {
    RECT rc = {r.left, r.top, r.right, r.bottom};
    return rc;
}

unsigned int lastError() {
    return static_cast<unsigned int>(GetLastError());
}

class WindowDC : public IDC {
public:
    WindowDC(HWND owner, HDC handle) : IDC(owner, handle) {}
    ~WindowDC() override {
        if (getHandle()) {
            restoreObjects();
            // The owner is null for the screen context, which matches GetDC(nullptr).
            ReleaseDC(getOwner(), getHandle());
        }
    }
};

class MemoryDC : public IDC {
public:
    MemoryDC(HWND owner, HDC handle) : IDC(owner, handle) {}
    ~MemoryDC() override {
        restoreObjects();
        DeleteDC(getHandle());
    }
};

class PaintDC : public IDC {
public:
    explicit PaintDC(HWND owner) : IDC(owner, nullptr) {
        ZeroMemory(&m_paint, sizeof(m_paint));
        setHandle(BeginPaint(owner, &m_paint));
    }
    ~PaintDC() override {
        if (getHandle()) {
            restoreObjects();
            EndPaint(getOwner(), &m_paint);
        }
    }

private:
    // Filled by BeginPaint and needed again by EndPaint.
    PAINTSTRUCT m_paint;
};

// Draws into a memory bitmap and copies it to the target's area when the
// last reference goes; falls back to drawing on the target directly.
class BitmapDC : public IDC {
public:
    BitmapDC(IDC* target, Rect const& area)
        : IDC(target->getOwner(), nullptr), m_target(target), m_previous(nullptr) {
        // The area is clipped to the target's clip box, so the bitmap covers only what can be
        // seen.
        m_area = area.intersect(target->getClipBox());
        HDC memory = CreateCompatibleDC(target->getHandle());
        if (!memory) {
            logStream << "CreateCompatibleDC failed for BitmapDC" << endl;
            // Fallback: drawing goes straight to the target. m_bitmap stays null, so the
            // destructor neither copies nor deletes the target's handle.
            setHandle(target->getHandle());
            return;
        }
        HBITMAP bitmap =
            CreateCompatibleBitmap(target->getHandle(), m_area.width(), m_area.height());
        if (!bitmap) {
            logStream << "CreateCompatibleBitmap failed for BitmapDC" << endl;
            DeleteDC(memory);
            setHandle(target->getHandle());
            return;
        }
        m_bitmap = createBitmap(bitmap);
        setHandle(memory);
        m_previous = SelectObject(memory, bitmap);
        // Shifts the origin so that target coordinates land in the bitmap: with m_area.left = 100,
        // drawing at x = 100 writes bitmap column 0.
        OffsetWindowOrgEx(memory, m_area.left, m_area.top, nullptr);
    }

    BitmapDC(IDC* target, IBitmap* bitmap)
        : IDC(target->getOwner(), nullptr), m_target(target), m_previous(nullptr) {
        HDC memory = CreateCompatibleDC(target->getHandle());
        if (!memory) {
            logStream << "CreateCompatibleDC failed for BitmapDC" << endl;
            setHandle(target->getHandle());
            return;
        }
        m_bitmap = bitmap;
        setHandle(memory);
        m_previous = SelectObject(memory, bitmap ? bitmap->getHandle() : nullptr);
        // The area is the memory context's clip box, read after the bitmap is selected.
        m_area = getClipBox();
        OffsetWindowOrgEx(memory, m_area.left, m_area.top, nullptr);
    }

    ~BitmapDC() override {
        restoreObjects();
        if (m_bitmap) {
            // The source is addressed as m_area.left/top because the shifted origin maps those
            // coordinates back to the bitmap's corner.
            BitBlt(m_target->getHandle(), m_area.left, m_area.top, m_area.width(), m_area.height(),
                   getHandle(), m_area.left, m_area.top, SRCCOPY);
            // Puts back the object the bitmap replaced before the memory context is deleted.
            SelectObject(getHandle(), m_previous);
            DeleteDC(getHandle());
        }
    }

private:
    // Holding the target keeps it alive until the copy in the destructor.
    Reference<IDC> m_target;
    Rect m_area;
    // Null after a fallback; the destructor uses it to decide whether to copy and delete.
    Reference<IBitmap> m_bitmap;
    HGDIOBJ m_previous;
};

} // namespace

IDC::IDC(HWND__* owner, HDC__* handle) : m_record(new DCRecord) {
    m_record->owner = owner;
    m_record->handle = handle;
    // The held references start null; the initial objects are set only by the first successful
    // select of each kind.
    m_record->initialBrush = m_record->initialPen = nullptr;
    m_record->initialFont = m_record->initialBitmap = nullptr;
}

IDC::~IDC() {
    // Drops the references after the derived destructor has restored the originals.
    dropHeld();
    delete m_record;
}

void IDC::dropHeld() {
    m_record->bitmap = nullptr;
    m_record->font = nullptr;
    m_record->pen = nullptr;
    m_record->brush = nullptr;
}

bool IDC::moveTo(int x, int y) {
    return MoveToEx(getHandle(), x, y, nullptr) != 0;
}
bool IDC::lineTo(int x, int y) {
    return LineTo(getHandle(), x, y) != 0;
}

bool IDC::drawLine(int x1, int y1, int x2, int y2) {
    return moveTo(x1, y1) && lineTo(x2, y2);
}

bool IDC::drawRect(Rect const& r) {
    return moveTo(r.left, r.top) && lineTo(r.right - 1, r.top) &&
           lineTo(r.right - 1, r.bottom - 1) && lineTo(r.left, r.bottom - 1) &&
           lineTo(r.left, r.top);
}

bool IDC::drawTopLeftEdges(Rect const& r) {
    return moveTo(r.left, r.bottom - 1) && lineTo(r.left, r.top) && lineTo(r.right - 1, r.top);
}

bool IDC::drawBottomRightEdges(Rect const& r) {
    return moveTo(r.right - 1, r.top) && lineTo(r.right - 1, r.bottom - 1) &&
           lineTo(r.left, r.bottom - 1);
}

bool IDC::drawEdge(Rect const& r, unsigned int edge, unsigned int flags) {
    RECT rc = toRECT(r);
    return DrawEdge(getHandle(), &rc, edge, flags) != 0;
}

bool IDC::drawFocusRect(Rect const& r) {
    RECT rc = toRECT(r);
    return DrawFocusRect(getHandle(), &rc) != 0;
}

bool IDC::fillRect(Rect const& r, IBrush* brush) {
    Reference<IBrush> held(brush); // a brush made for the call goes after it
    if (!brush)
        return false;
    RECT rc = toRECT(r);
    return FillRect(getHandle(), &rc, brush->getHandle()) != 0;
}

bool IDC::frameRect(Rect const& r, IBrush* brush) {
    Reference<IBrush> held(brush);
    if (!brush)
        return false;
    RECT rc = toRECT(r);
    return FrameRect(getHandle(), &rc, brush->getHandle()) != 0;
}

bool IDC::getTextMetrics(tagTEXTMETRICA* metrics) {
    return GetTextMetricsA(getHandle(), metrics) != 0;
}

Point IDC::getTextSize(string const& text) {
    SIZE size;
    if (!GetTextExtentExPointA(getHandle(), text.c_str(), static_cast<int>(text.size()), 0, nullptr,
                               nullptr, &size))
        return Point(0, 0);
    return Point(size.cx, size.cy);
}

Point IDC::getTextExtents(string const& text, vector<int>& extents) {
    extents.clear();
    // Each entry receives the width of the text up to and including that character.
    extents.resize(text.size(), 0);
    SIZE size;
    if (!GetTextExtentExPointA(getHandle(), text.c_str(), static_cast<int>(text.size()), 0, nullptr,
                               reinterpret_cast<LPINT>(extents.data()), &size))
        return Point(0, 0);
    return Point(size.cx, size.cy);
}

int IDC::getFitCount(string const& text, int width) {
    int fit = 0;
    SIZE size;
    // fit receives how many characters fit in width: ten 10-pixel characters with width 50 give 5.
    if (!GetTextExtentExPointA(getHandle(), text.c_str(), static_cast<int>(text.size()), width,
                               &fit, nullptr, &size))
        return 0;
    return fit;
}

int IDC::getCharWidth(char c) {
    // Going through unsigned char keeps characters above 127 from becoming negative code points.
    UINT ch = static_cast<unsigned char>(c);
    INT width = 0;
    if (!GetCharWidth32A(getHandle(), ch, ch, &width))
        GetCharWidthA(getHandle(), ch, ch, &width);
    return width;
}

bool IDC::textOut(int x, int y, char const* chars, int count) {
    return TextOutA(getHandle(), x, y, chars, count) != 0;
}

bool IDC::textOut(int x, int y, string const& text) {
    return textOut(x, y, text.c_str(), static_cast<int>(text.size()));
}

int IDC::drawText(int x, int y, char const* chars, int count, int width, bool ellipsis,
                  bool alignLeft) {
    // The 16384-pixel height leaves the single line effectively unbounded vertically; the return
    // value is DrawTextExA's height.
    RECT rc = {x, y, x + width, y + 16384};
    UINT flags =
        DT_SINGLELINE | DT_NOPREFIX | (ellipsis ? DT_END_ELLIPSIS : 0) | (alignLeft ? 0 : DT_RIGHT);
    return DrawTextExA(getHandle(), const_cast<char*>(chars), count, &rc, flags, nullptr);
}

int IDC::drawText(int x, int y, string const& text, int width, bool ellipsis, bool alignLeft) {
    return drawText(x, y, text.c_str(), static_cast<int>(text.size()), width, ellipsis, alignLeft);
}

int IDC::drawTextAndMeasure(int x, int y, char const* chars, int count, int width, bool ellipsis) {
    RECT rc = {x, y, x + width, y + 16384};
    UINT flags = DT_SINGLELINE | DT_NOPREFIX | (ellipsis ? DT_END_ELLIPSIS : 0);
    DrawTextExA(getHandle(), const_cast<char*>(chars), count, &rc, flags, nullptr);
    // The width returned comes from a separate DT_CALCRECT pass with the same flags, not from the
    // drawing call.
    RECT measure = {x, y, x + width, y + 16384};
    DrawTextExA(getHandle(), const_cast<char*>(chars), count, &measure, flags | DT_CALCRECT,
                nullptr);
    return measure.right - measure.left;
}

int IDC::drawTextAndMeasure(int x, int y, string const& text, int width, bool ellipsis) {
    return drawTextAndMeasure(x, y, text.c_str(), static_cast<int>(text.size()), width, ellipsis);
}

string IDC::ellipsizeText(string const& text, int width, int* usedWidth) {
    if (usedWidth)
        *usedWidth = 0;
    // A width of zero or less gives an empty string and a used width of 0.
    if (width <= 0)
        return string();
    // Room for the ellipsis that DT_MODIFYSTRING may write past the text.
    vector<char> buffer(text.size() + 5, '\0');
    for (unsigned int i = 0; i < text.size(); ++i)
        buffer[i] = text[i];
    RECT rc = {0, 0, width + 1, 16384};
    // With DT_CALCRECT nothing is drawn; DT_MODIFYSTRING writes the shortened text back into the
    // buffer.
    UINT flags = DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT | DT_END_ELLIPSIS | DT_MODIFYSTRING;
    if (!DrawTextExA(getHandle(), buffer.data(), static_cast<int>(text.size()), &rc, flags,
                     nullptr))
        return string();
    if (usedWidth)
        *usedWidth = rc.right - rc.left;
    // Read up to the first NUL, so the result has the length of the modified text.
    return string(buffer.data());
}

bool IDC::drawIcon(int x, int y, IIcon* icon, int size) {
    if (!icon)
        return false;
    HICON handle = icon->getHandle(size);
    // size picks the icon image and is also the drawn width and height.
    return handle && DrawIconEx(getHandle(), x, y, handle, size, size, 0, nullptr, DI_NORMAL);
}

bool IDC::drawIconVariant(int x, int y, IIcon* icon, int size) {
    return icon && drawIcon(x, y, icon->getVariant(), size);
}

Point IDC::getBitmapSize(IBitmap* bitmap) {
    BITMAPINFO info;
    ZeroMemory(&info, sizeof(info));
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    if (!bitmap ||
        !GetDIBits(getHandle(), bitmap->getHandle(), 0, 0, nullptr, &info, DIB_RGB_COLORS))
        return Point(0, 0);
    int height = info.bmiHeader.biHeight;
    // A negative biHeight marks a top-down bitmap; the height is returned as its absolute value.
    return Point(info.bmiHeader.biWidth, height < 0 ? -height : height);
}

bool IDC::drawBitmap(Rect const& r, IBitmap* bitmap) {
    if (!bitmap)
        return false;
    HDC memory = CreateCompatibleDC(getHandle());
    if (!memory)
        return false;
    HGDIOBJ old = SelectObject(memory, bitmap->getHandle());
    // Copies from the bitmap's corner at r's size, without scaling.
    bool ok = BitBlt(getHandle(), r.left, r.top, r.width(), r.height(), memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    return ok;
}

bool IDC::getPixels(IBitmap* bitmap, vector<Point> const& points, vector<unsigned int>& out) {
    // The count always matches points, but on failure the values are not read here.
    out.resize(points.size(), 0);
    HDC memory = CreateCompatibleDC(getHandle());
    if (!memory || !bitmap) {
        if (memory)
            DeleteDC(memory);
        return false;
    }
    HGDIOBJ old = SelectObject(memory, bitmap->getHandle());
    for (unsigned int i = 0; i < points.size(); ++i)
        out[i] = GetPixel(memory, points[i].x, points[i].y);
    SelectObject(memory, old);
    DeleteDC(memory);
    return true;
}

bool IDC::bitBlt(Rect const& dest, IDC* source, unsigned int rop, Point const& origin) {
    // The source gets a reference like the brushes, so a context made for the call is freed after
    // it.
    Reference<IDC> held(source);
    if (!source)
        return false;
    return BitBlt(getHandle(), dest.left, dest.top, dest.width(), dest.height(),
                  source->getHandle(), origin.x, origin.y, rop) != 0;
}

bool IDC::selectBrush(IBrush* brush) {
    if (!brush)
        return false;
    HGDIOBJ old = SelectObject(getHandle(), brush->getHandle());
    if (!old)
        return false;
    // Only the first selection records the original. After selecting A and then B, initialBrush is
    // the object from before A, which is the one restoreObjects puts back.
    if (!m_record->brush)
        m_record->initialBrush = old;
    m_record->brush = brush;
    return true;
}

bool IDC::selectPen(IPen* pen) {
    if (!pen)
        return false;
    HGDIOBJ old = SelectObject(getHandle(), pen->getHandle());
    if (!old)
        return false;
    if (!m_record->pen)
        m_record->initialPen = old;
    m_record->pen = pen;
    return true;
}

bool IDC::selectFont(IFont* font) {
    if (!font)
        return false;
    HFONT handle = font->getHandle();
    HGDIOBJ old = SelectObject(getHandle(), handle);
    if (!old) {
        logStream << "WARNING: DC::selectFont failed f=" << static_cast<void const*>(handle)
                  << endl;
        return false;
    }
    if (!m_record->font)
        m_record->initialFont = old;
    m_record->font = font;
    return true;
}

bool IDC::selectBitmap(IBitmap* bitmap) {
    if (!bitmap)
        return false;
    HBITMAP handle = bitmap->getHandle();
    HGDIOBJ old = SelectObject(getHandle(), handle);
    if (!old) {
        logStream << "WARNING: DC::selectBitmap failed f=" << static_cast<void const*>(handle)
                  << endl;
        return false;
    }
    if (!m_record->bitmap)
        m_record->initialBitmap = old;
    m_record->bitmap = bitmap;
    return true;
}

// Re-selects the originals but keeps the references; dropHeld clears them.
void IDC::restoreObjects() {
    HDC hdc = getHandle();
    if (m_record->brush)
        SelectObject(hdc, m_record->initialBrush);
    if (m_record->pen)
        SelectObject(hdc, m_record->initialPen);
    if (m_record->font)
        SelectObject(hdc, m_record->initialFont);
    if (m_record->bitmap)
        SelectObject(hdc, m_record->initialBitmap);
}

int IDC::save() {
    // Nothing this wrapper tracks is selected in the saved state, and the record starts empty, so
    // a later restore cannot leave the record pointing at objects the context no longer holds.
    restoreObjects();
    dropHeld();
    return SaveDC(getHandle());
}

bool IDC::restore(int state) {
    return RestoreDC(getHandle(), state) != 0;
}
bool IDC::setROP2(int mode) {
    return SetROP2(getHandle(), mode) != 0;
}
bool IDC::setBkMode(int mode) {
    return SetBkMode(getHandle(), mode) != 0;
}

bool IDC::setBkColor(Color const& color) {
    return SetBkColor(getHandle(), color.value()) != CLR_INVALID;
}

bool IDC::setTextColor(Color const& color) {
    return SetTextColor(getHandle(), color.value()) != CLR_INVALID;
}

Color IDC::getTextColor() {
    return Color(static_cast<unsigned int>(GetTextColor(getHandle())));
}
bool IDC::ptVisible(int x, int y) {
    // PtVisible returns -1 on error, which counts as not visible.
    return PtVisible(getHandle(), x, y) > 0;
}

bool IDC::isRectVisible(Rect const& r) {
    RECT rc = toRECT(r);
    return RectVisible(getHandle(), &rc) != 0;
}

Rect IDC::getClipBox() {
    RECT rc;
    // On error the result is an empty Rect.
    if (GetClipBox(getHandle(), &rc) == ERROR)
        return Rect();
    return Rect(rc.left, rc.top, rc.right, rc.bottom);
}

bool IDC::resetClip() {
    return SelectClipRgn(getHandle(), nullptr) != ERROR;
}

int IDC::intersectClip(Rect const& r) {
    return IntersectClipRect(getHandle(), r.left, r.top, r.right, r.bottom);
}

int IDC::excludeClip(Rect const& r) {
    return ExcludeClipRect(getHandle(), r.left, r.top, r.right, r.bottom);
}

bool IDC::offsetWindowOrg(int dx, int dy) {
    return OffsetWindowOrgEx(getHandle(), dx, dy, nullptr) != 0;
}

bool IDC::offsetViewportOrg(int dx, int dy) {
    return OffsetViewportOrgEx(getHandle(), dx, dy, nullptr) != 0;
}

IDC* IDC::createCompatibleDC() {
    HDC memory = CreateCompatibleDC(getHandle());
    if (!memory) {
        logStream << "createCompatibleDC failed error=" << lastError() << endl;
        return nullptr;
    }
    return new MemoryDC(getOwner(), memory);
}

IDC* createScreenDC() {
    HDC hdc = GetDC(nullptr);
    if (!hdc) {
        logStream << "createScreenDC failed error=" << lastError() << endl;
        return nullptr;
    }
    return new WindowDC(nullptr, hdc);
}

IDC* createWindowDC(IWindow* window) {
    // With no window, or one that is not realized, this returns a context for the whole screen.
    if (!window || !window->isRealized())
        return createScreenDC();
    HWND hwnd = window->getHandle();
    HDC hdc = GetDC(hwnd);
    if (!hdc) {
        logStream << "GetDC failed error=" << lastError() << endl;
        return nullptr;
    }
    return new WindowDC(hwnd, hdc);
}

IDC* createWindowDCEx(IWindow* window, HRGN__* region, unsigned int flags) {
    if (!window || !window->isRealized())
        return createScreenDC();
    HWND hwnd = window->getHandle();
    HDC hdc = GetDCEx(hwnd, region, flags);
    if (!hdc) {
        logStream << "GetDCEx failed error=" << lastError() << endl;
        return nullptr;
    }
    return new WindowDC(hwnd, hdc);
}

IDC* createPaintDC(IWindow* window) {
    // The window must be non-null; its handle is read directly.
    PaintDC* dc = new PaintDC(window->getHandle());
    // If BeginPaint fails the handle stays null and ~PaintDC skips EndPaint.
    if (!dc->getHandle()) {
        delete dc;
        return nullptr;
    }
    return dc;
}

IDC* createBitmapDC(IDC* target, Rect const& area) {
    return new BitmapDC(target, area);
}

IDC* createBitmapDC(IDC* target, IBitmap* bitmap) {
    return new BitmapDC(target, bitmap);
}

IDC* createDC(IWindow* window, HDC__* hdc) {
    // A plain IDC neither restores objects nor releases hdc, so the caller keeps ownership of the
    // handle.
    return new IDC(window && window->isRealized() ? window->getHandle() : nullptr, hdc);
}
