// GDI objects of the toolkit: icons (four pixel sizes, an optional variant),
// cursors, bitmaps, brushes, pens and fonts, each owning its handle and
// freeing it with the last reference. Fonts remember the DPI they were made
// for and re-create themselves after the DPI changes.
#pragma once

#include "base/geometry.h"
#include "base/reference.h"
#include "base/string.h"

struct HICON__;
struct HBITMAP__;
struct HBRUSH__;
struct HPEN__;
struct HFONT__;
struct HINSTANCE__;
struct tagLOGFONTW;

class IIcon : public virtual IBase {
public:
    enum { Size16, Size20, Size24, Size32, SizeCount };
    IIcon(HICON__* h16, HICON__* h20, HICON__* h24, HICON__* h32, IIcon* variant);
    ~IIcon() override;

    // The 16-pixel handle (may be null).
    HICON__* getHandle() { return m_handles[Size16]; }
    // The handle to draw at size pixels, falling back to the sizes present.
    HICON__* getHandle(int size);
    // The variant icon when set, else this icon.
    IIcon* getVariant() { return m_variant ? m_variant.get() : this; }

protected:
    HICON__* m_handles[SizeCount];
    Reference<IIcon> m_variant;
};

class IBitmap : public virtual IBase {
public:
    explicit IBitmap(HBITMAP__* handle) : m_handle(handle) {}
    ~IBitmap() override;
    HBITMAP__* getHandle() const { return m_handle; }
    // Forgets the handle without deleting it: ownership passes to the caller.
    void detach() { m_handle = nullptr; }

private:
    HBITMAP__* m_handle;
};

class IBrush : public IBase {
public:
    explicit IBrush(HBRUSH__* handle) : m_handle(handle) {}
    ~IBrush() override;
    HBRUSH__* getHandle() const { return m_handle; }

private:
    HBRUSH__* m_handle;
};

class IPen : public virtual IBase {
public:
    explicit IPen(HPEN__* handle) : m_handle(handle) {}
    ~IPen() override;
    HPEN__* getHandle() const { return m_handle; }

private:
    HPEN__* m_handle;
};

class IFont : public virtual IBase {
public:
    // size: character height in pixels at 96 DPI.
    IFont(HFONT__* handle, int size);
    ~IFont() override;
    // The handle, re-created first when the DPI changed since it was made.
    HFONT__* getHandle();
    int getSize() const { return m_size; }
    unsigned int getMadeForDPI() const { return m_dpi; }
    // Whether "W" and "i" have the same extent in this font.
    bool isMonospaced();

private:
    HFONT__* m_handle;
    int m_size;
    unsigned int m_dpi;
};

// The font height for a size at a DPI: -(size x DPI / 96).
inline int fontHeightFor(int size, unsigned int dpi) {
    return -(size * static_cast<int>(dpi) / 96);
}

// Icons.
IIcon* createIcon(HICON__* h16, HICON__* h20, HICON__* h24, HICON__* h32);
IIcon* loadIcon(HINSTANCE__* instance, int id);
IIcon* loadIconFromBitmap(HINSTANCE__* instance, int id, int variantId);
IIcon* loadCursor(HINSTANCE__* instance, int id);
IIcon* loadCursor(char const* name);

// Bitmaps, brushes, pens.
IBitmap* createBitmap(HBITMAP__* handle);
IBitmap* loadBitmap(HINSTANCE__* instance, int id);
IBrush* createStockBrush(int index);
IBrush* createSolidBrush(Color const& color);
IBrush* createHatchBrush(int style, Color const& color);
IBrush* createPatternBrush(HINSTANCE__* instance, int id);
IPen* createStockPen(int index);
IPen* createPen(int style, int width, Color const& color);
IPen* createPen(Color const& color);

// Fonts.
IFont* createFont(HFONT__* handle, int size);
IFont* createFont(int size, bool bold, bool italic, bool fixed, int charset);
IFont* getDefaultGUIFont();
IFont* getDefaultBoldFont();
IFont* getDefaultItalicFont();
// The default font in a text style of items and cells: 1 bold, 2 italic,
// any other plain (style_font.cpp, portable).
IFont* getStyleFont(int style);
IFont* getAnsiFixedFont();
tagLOGFONTW* getGUILogFont();
