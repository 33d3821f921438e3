// IDC: the toolkit's only way to draw. It wraps one GDI device context and
// the window that owns it, and keeps the brush, pen, font and bitmap selected
// through it, so the context goes back to the platform with the objects it
// had when it was made. The makers differ in where the context comes from and
// what the last release does with it: a window's context is released, a paint
// context ends the paint, an off-screen context copies its picture to its
// target.
#pragma once

#include "base/geometry.h"
#include "base/reference.h"
#include "base/string.h"
#include "base/vector.h"
#include "uik/gdi.h"

struct HDC__;
struct HWND__;
struct HRGN__;
struct tagTEXTMETRICA;
class IWindow;

struct DCRecord {
    HWND__* owner;
    HDC__* handle;
    // What was in the context before the first selection of each kind;
    // meaningful while the matching held slot is set.
    void* initialBrush;
    void* initialPen;
    void* initialFont;
    void* initialBitmap;
    Reference<IBrush> brush;
    Reference<IPen> pen;
    Reference<IFont> font;
    Reference<IBitmap> bitmap;
};

class IDC : public virtual IBase {
public:
    IDC(HWND__* owner, HDC__* handle);
    ~IDC() override;

    HDC__* getHandle() const { return m_record->handle; }
    HWND__* getOwner() const { return m_record->owner; }

    bool moveTo(int x, int y);
    bool moveTo(Point const& p) { return moveTo(p.x, p.y); }
    bool lineTo(int x, int y);
    bool lineTo(Point const& p) { return lineTo(p.x, p.y); }
    bool drawLine(int x1, int y1, int x2, int y2);
    bool drawLine(Point const& a, Point const& b) { return drawLine(a.x, a.y, b.x, b.y); }
    bool drawRect(Rect const& r);
    bool drawTopLeftEdges(Rect const& r);
    bool drawBottomRightEdges(Rect const& r);
    bool drawEdge(Rect const& r, unsigned int edge, unsigned int flags);
    bool drawFocusRect(Rect const& r);
    bool fillRect(Rect const& r, IBrush* brush);
    bool frameRect(Rect const& r, IBrush* brush);

    bool getTextMetrics(tagTEXTMETRICA* metrics);
    Point getTextSize(string const& text);
    Point getTextExtents(string const& text, vector<int>& extents);
    int getFitCount(string const& text, int width);
    int getCharWidth(char c);
    bool textOut(int x, int y, char const* chars, int count);
    bool textOut(int x, int y, string const& text);
    bool textOut(Point const& p, string const& text) { return textOut(p.x, p.y, text); }
    // One line in the box from (x, y), width wide; right-aligned unless
    // alignLeft; cut with an end ellipsis when asked. Answers the height.
    int drawText(int x, int y, char const* chars, int count, int width, bool ellipsis,
                 bool alignLeft);
    int drawText(int x, int y, string const& text, int width, bool ellipsis, bool alignLeft);
    int drawText(Point const& p, string const& text, int width, bool ellipsis, bool alignLeft) {
        return drawText(p.x, p.y, text, width, ellipsis, alignLeft);
    }
    // Draws left-aligned like drawText, then answers the width the text takes.
    int drawTextAndMeasure(int x, int y, char const* chars, int count, int width, bool ellipsis);
    int drawTextAndMeasure(int x, int y, string const& text, int width, bool ellipsis);
    int drawTextAndMeasure(Point const& p, string const& text, int width, bool ellipsis) {
        return drawTextAndMeasure(p.x, p.y, text, width, ellipsis);
    }
    // The text shortened with an end ellipsis to fit the width.
    string ellipsizeText(string const& text, int width, int* usedWidth);

    bool drawIcon(int x, int y, IIcon* icon, int size);
    bool drawIcon(Point const& p, IIcon* icon, int size) { return drawIcon(p.x, p.y, icon, size); }
    bool drawIconVariant(int x, int y, IIcon* icon, int size);
    Point getBitmapSize(IBitmap* bitmap);
    bool drawBitmap(Rect const& r, IBitmap* bitmap);
    bool getPixels(IBitmap* bitmap, vector<Point> const& points, vector<unsigned int>& out);
    bool bitBlt(Rect const& dest, IDC* source, unsigned int rop, Point const& sourceOrigin);

    bool selectBrush(IBrush* brush);
    bool selectPen(IPen* pen);
    bool selectFont(IFont* font);
    bool selectBitmap(IBitmap* bitmap);
    IBrush* getBrush() const { return m_record->brush; }
    IPen* getPen() const { return m_record->pen; }
    IFont* getFont() const { return m_record->font; }
    // Selects back each initial object whose held slot is set.
    void restoreObjects();
    // restoreObjects, empties the held slots, then SaveDC.
    int save();
    bool restore(int state);

    bool setROP2(int mode);
    bool setBkMode(int mode);
    bool setBkColor(Color const& color);
    bool setTextColor(Color const& color);
    Color getTextColor();
    bool ptVisible(int x, int y);
    bool ptVisible(Point const& p) { return ptVisible(p.x, p.y); }
    bool isRectVisible(Rect const& r);
    Rect getClipBox();
    bool resetClip();
    int intersectClip(Rect const& r);
    int excludeClip(Rect const& r);
    bool offsetWindowOrg(int dx, int dy);
    bool offsetWindowOrg(Point const& p) { return offsetWindowOrg(p.x, p.y); }
    bool offsetViewportOrg(int dx, int dy);
    bool offsetViewportOrg(Point const& p) { return offsetViewportOrg(p.x, p.y); }

    // A memory context compatible with this one, with the same owner.
    IDC* createCompatibleDC();

protected:
    void setHandle(HDC__* handle) { m_record->handle = handle; }
    // Releases the held references (bitmap, font, pen, brush).
    void dropHeld();

private:
    IDC(IDC const&) = delete;
    IDC& operator=(IDC const&) = delete;

    DCRecord* m_record;
};

IDC* createScreenDC();
IDC* createWindowDC(IWindow* window);
IDC* createWindowDCEx(IWindow* window, HRGN__* region, unsigned int flags);
IDC* createPaintDC(IWindow* window);
// An off-screen double buffer for the part of the area visible in the target;
// released, it copies its picture to the target.
IDC* createBitmapDC(IDC* target, Rect const& area);
IDC* createBitmapDC(IDC* target, IBitmap* bitmap);
// A wrapper of a context someone else owns.
IDC* createDC(IWindow* window, HDC__* hdc);
