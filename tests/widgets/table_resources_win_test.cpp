// The table's drawing resources as the program links them (the row-move
// cursor, the sort arrows, menu and filter-row icons in their four sizes, the
// focus pattern), and the column kinds drawing on a real GDI context.
#include <windows.h>

#include "base/member.h"
#include "data/object.h"
#include "uik/dc.h"
#include "uik/gdi.h"
#include "uik/window.h"
#include "widgets/column_kinds.h"

#include <gtest/gtest.h>

namespace {

TEST(TableResources, CursorIconsAndPatternAreLinked) {
    HINSTANCE__* instance = getInstanceHandle();
    Reference<IIcon> cursor(loadCursor(instance, 101));
    ASSERT_TRUE(cursor);
    EXPECT_NE(nullptr, cursor->getHandle());
    for (int id : {300, 301, 302, 303, 325, 329, 330}) {
        Reference<IIcon> icon(loadIconFromBitmap(instance, id, 0));
        ASSERT_TRUE(icon) << id;
        for (int size : {16, 20, 24, 32})
            EXPECT_NE(nullptr, icon->getHandle(size)) << id << " " << size;
    }
    Reference<IBrush> pattern(createPatternBrush(instance, 305));
    ASSERT_TRUE(pattern);
    EXPECT_NE(nullptr, pattern->getHandle());
}

class Row : public IObject {
public:
    IPacker* getPacker() override { return nullptr; }
    int number = 0;
};

// A white memory bitmap of 200 x 20 pixels to draw on.
class Canvas {
public:
    Canvas() {
        HDC screen = GetDC(nullptr);
        m_dc = CreateCompatibleDC(screen);
        m_bitmap = CreateCompatibleBitmap(screen, 200, 20);
        ReleaseDC(nullptr, screen);
        m_old = SelectObject(m_dc, m_bitmap);
        RECT all = {0, 0, 200, 20};
        FillRect(m_dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SetBkMode(m_dc, TRANSPARENT);
    }
    ~Canvas() {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    HDC handle() const { return m_dc; }
    bool inkAt(int x, int y) const { return GetPixel(m_dc, x, y) != RGB(255, 255, 255); }
    COLORREF at(int x, int y) const { return GetPixel(m_dc, x, y); }

private:
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
};

TEST(TableColumnsOnGdi, BarColumnDrawsItsNumberRightAlignedAndItsBar) {
    Row row;
    row.number = 50;
    member field;
    init(field,
         static_cast<unsigned int>(reinterpret_cast<char*>(&row.number) -
                                   reinterpret_cast<char*>(static_cast<IObject*>(&row))),
         mbr_type_generic(4));
    Reference<IColumn> bar(createBarColumn(field, 1, 0, 100));
    destroy(field);
    Canvas canvas;
    Reference<IDC> dc(createDC(nullptr, canvas.handle()));
    dc->selectFont(getDefaultGUIFont());
    int sample = dc->getTextSize("100").x;
    Rect cell(0, 0, sample + 5 + 100, 20);
    EXPECT_EQ(cell.right, bar->paint(dc, &row, cell, Color(255, 255, 255), string(), false));
    // Half the 100-pixel bar in the bar colour, the rest untouched.
    EXPECT_EQ(RGB(63, 187, 239), canvas.at(sample + 5 + 10, 10));
    EXPECT_EQ(RGB(63, 187, 239), canvas.at(sample + 5 + 49, 10));
    EXPECT_EQ(RGB(255, 255, 255), canvas.at(sample + 5 + 51, 10));
    // "50" is right-aligned in the sample width: the first digit's width is
    // left blank.
    bool leftBlank = true;
    for (int y = 0; y < 20; ++y)
        leftBlank = leftBlank && !canvas.inkAt(0, y) && !canvas.inkAt(1, y);
    EXPECT_TRUE(leftBlank);
    bool inked = false;
    for (int y = 0; y < 20 && !inked; ++y)
        for (int x = sample / 3; x < sample; ++x)
            inked = inked || canvas.inkAt(x, y);
    EXPECT_TRUE(inked);
}

} // namespace
