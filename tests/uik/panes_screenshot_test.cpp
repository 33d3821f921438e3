// The toolkit's panes, toolbars, tooltip and sprite icons together in one
// window, shown on the display and saved as screenshots/toolkit-panes.png: a
// surrounded pane holding a balanced title row, a horizontal toolbar with a
// default button, drop-downs and sprite icons (one greyed), a vertical
// toolbar in overflow, and in the centre a flow row, a grid and a deck.
#include <windows.h>

#include "gui_support.h"
#include "uik/dc.h"
#include "uik/dpi.h"
#include "uik/gdi.h"
#include "uik/menu.h"
#include "uik/panes.h"
#include "uik/sprite_icons.h"
#include "uik/toolbar.h"
#include "uik/tooltip.h"

#include "uik/png_fixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A coloured box with a caption; its baseline is the caption's.
class Swatch : public IWindow {
public:
    // The padding is the margin kept on every side between the box's edge and its caption, so it
    // enters both the size and the baseline below.
    Swatch(char const* caption, Color fill, int padding = 4)
        : m_caption(caption), m_fill(fill), m_padding(padding) {}
    void realize(IWindow* parent) override { createLightweight(parent); }
    void paint(IDC* dc) override {
        Rect b = getBounds();
        // The box is filled first and then outlined with a pen derived from the fill colour, so
        // the outline is drawn on top of the fill.
        dc->fillRect(b, createSolidBrush(m_fill));
        dc->selectPen(createPen(m_fill.brightness(70)));
        dc->drawRect(b);
        dc->selectFont(getDefaultGUIFont());
        // With a transparent background mode the caption's glyphs are drawn without painting a
        // text background over the fill.
        dc->setBkMode(TRANSPARENT);
        dc->setTextColor(Color(0, 0, 0));
        dc->textOut(b.left + m_padding, b.top + m_padding, m_caption);
    }
    // The offer is ignored: the result is the caption's extent plus the padding twice on each
    // axis, e.g. a 60x13 caption with padding 4 gives 68x21.
    Point computeSize(int, int) override {
        Point text = textSize();
        return Point(text.x + 2 * m_padding, text.y + 2 * m_padding);
    }
    // The baseline is the top padding plus the font's ascent, measured with the same default GUI
    // font that paint selects. The flow row's swatches use paddings 4, 10 and 2, so their
    // baselines differ and lining them up moves the boxes.
    int getBaseline(int) override {
        Reference<IDC> dc(createScreenDC());
        dc->selectFont(getDefaultGUIFont());
        TEXTMETRICA tm;
        dc->getTextMetrics(&tm);
        return m_padding + tm.tmAscent;
    }

private:
    // A screen DC stands in for the window's own, with the same font selected as in paint, so the
    // measured extent matches the drawn caption.
    Point textSize() {
        Reference<IDC> dc(createScreenDC());
        dc->selectFont(getDefaultGUIFont());
        return dc->getTextSize(m_caption);
    }
    string m_caption;
    Color m_fill;
    int m_padding;
};

// A swatch that stretches to whatever it is offered.
class FillSwatch : public Swatch {
public:
    using Swatch::Swatch;
    // The natural size is taken with a zero offer, and each axis returns the larger of offer and
    // natural size. An offer of -1, as in computeSize(-1, -1), therefore yields the natural size;
    // an offer of 300 by -1 against a natural 70x21 gives 300x21.
    Point computeSize(int w, int h) override {
        Point least = Swatch::computeSize(0, 0);
        return Point(w > least.x ? w : least.x, h > least.y ? h : least.y);
    }
};

// A fresh two-item popup menu for each caller; the callers wrap it in a Reference.
IMenu* choices() {
    IMenu* menu = createPopupMenu();
    menu->addItem(1, "First", true);
    menu->addItem(2, "Second", false);
    return menu;
}

TEST(ToolkitPanesScreenshot, ShowsEveryPaneKindWithToolbarsTooltipAndIcons) {
    // The sheets are written before any getSpriteIcon call below, and each size's loader is
    // pointed at its own file.
    std::string sheets = std::string(TOLVEX_BINARY_DIR) + "/test-tmp/screenshot-sheets";
    ASSERT_TRUE(pngtest::writeSpriteSheets(sheets));
    for (unsigned int size : {16u, 24u, 32u})
        setDownloadedIconSheet(size, (sheets + "/icons" + std::to_string(size) + ".png").c_str());
    freeSpriteIcons();
    // The tracker is installed here because the wait for the tooltip further down depends on it.
    installTooltipTracker();

    // WS_CLIPCHILDREN keeps the top window's painting out of its native child windows' areas.
    Reference<gui::TestTop> top(new gui::TestTop(WS_POPUP | WS_BORDER | WS_CLIPCHILDREN));
    ISurroundedPane* frame = createSurroundedPane(6, 6);
    frame->setInsets(Insets(8, 8, 8, 8));

    IWindow* title = createBalancedPane(8);
    title->add(new FillSwatch("Left side", Color(255, 220, 200)));
    title->add(new Swatch("Balanced pane: centred title", Color(255, 255, 200)));
    title->add(new FillSwatch("Right", Color(255, 220, 200)));
    frame->setTop(title);

    IToolbar* buttons = createToolbar(false);
    buttons->addButton(1, "OK", nullptr, "Accept the changes");
    buttons->addButton(2, "Cancel", nullptr, string());
    buttons->setDefaultButton(1);
    buttons->addButton(3, "Options", nullptr, string());
    buttons->setButtonMenu(3, Reference<IMenu>(choices()));
    buttons->addIconButton(4, "More choices", Reference<IIcon>(getSpriteIcon(7)));
    buttons->addSeparator(5);
    buttons->setButtonMenu(4, Reference<IMenu>(choices()));
    // Trailing buttons are added with id -1, and the returned id is what later disables the
    // "Locked" button so it is drawn greyed.
    buttons->addTrailingIconButton(-1, "Refresh", Reference<IIcon>(getSpriteIcon(3)));
    int locked = buttons->addTrailingIconButton(-1, "Locked", Reference<IIcon>(getSpriteIcon(5)));
    buttons->setButtonEnabled(locked, false);
    frame->setBottom(buttons);

    IToolbar* commands = createToolbar(true);
    char const* names[] = {"Add",  "Remove", "Enable", "Disable", "Comment",
                           "Copy", "Find",   "Sort",   "Export",  "Reset"};
    for (char const* name : names)
        commands->addButton(-1, name, nullptr, string());
    frame->setRight(commands);

    IWindow* column = createStackPane(6, Insets());
    IFlowPane* row = createFlowPane(6, true, false);
    row->add(new Swatch("Flow pane", Color(200, 230, 255)));
    row->add(new Swatch("on one", Color(200, 230, 255), 10));
    row->add(new Swatch("baseline", Color(200, 230, 255), 2));
    column->add(row);
    IGridPane* grid = createGridPane(4, 4, false);
    grid->setColumns(3);
    char const* cells[] = {"Grid", "pane", "of", "uniform", "cells", "(3 columns)"};
    for (char const* cell : cells)
        grid->add(new FillSwatch(cell, Color(210, 255, 210)));
    column->add(grid);
    IDeckPane* deck = createDeckPane();
    deck->add(new FillSwatch("Deck page 1", Color(230, 210, 255)));
    deck->add(new FillSwatch("Deck pane: page 2 of 3 shown", Color(230, 210, 255)));
    deck->add(new FillSwatch("Deck page 3", Color(230, 210, 255)));
    column->add(deck);
    frame->setCenter(column);
    top->add(frame);

    top->create(nullptr);
    // Page index 1 is chosen after create; its caption is the deck's longest, so it sets the
    // deck's width.
    deck->setCurrent(1);
    // The preferred size sets the width, with 120 spare pixels, while the height is pinned to
    // dpiScale(250).
    Point size = top->computeSize(-1, -1);
    // Shorter than the vertical toolbar's ten buttons, so it overflows.
    top->setBounds(nullptr, Rect(Point(40, 40), Point(size.x + 120, dpiScale(250))), 0);
    SetForegroundWindow(top->getHandle());
    gui::loop();

    // The first child is expected to be the overflow button; a positive height means the layout
    // gave it room.
    IWindow* more = commands->getChild(nullptr);
    EXPECT_GT(more->getBounds().height(), 0) << "the vertical toolbar overflows into More...";

    // Rest the pointer on the sprite icon button until its tooltip shows.
    IWindow* refreshButton = buttons->getChild(nullptr);
    // Counting the separator, five steps from the first child (OK) land on the sixth child,
    // "Refresh".
    for (int k = 0; k < 5; ++k) // the buttons in the order they were added
        refreshButton = buttons->getChild(refreshButton);
    ASSERT_TRUE(refreshButton);
    Rect rb = refreshButton->getBounds();
    // The button's bounds are in the top window's coordinates, so they are turned into screen
    // coordinates for SetCursorPos, while the posted WM_MOUSEMOVE keeps the client coordinates.
    Point at = top->toScreen(Point((rb.left + rb.right) / 2, (rb.top + rb.bottom) / 2));
    SetCursorPos(at.x, at.y);
    PostMessageA(top->getHandle(), WM_MOUSEMOVE, 0,
                 MAKELPARAM((rb.left + rb.right) / 2, (rb.top + rb.bottom) / 2));
    HWND tooltip = nullptr;
    // The loop runs until the predicate holds or the 3000 limit passes, and its result says which
    // happened.
    EXPECT_TRUE(gui::loop(
        [&] {
            tooltip = FindWindowA("dalmarth_canvas", nullptr);
            return tooltip && IsWindowVisible(tooltip);
        },
        3000));

    // The tooltip rectangle starts zeroed, so when no tooltip was found the comparisons below keep
    // the window's own edges.
    RECT window, tip = {0, 0, 0, 0};
    GetWindowRect(top->getHandle(), &window);
    if (tooltip)
        GetWindowRect(tooltip, &tip);
    // The shot spans the window and, when the tooltip reaches further right or lower, the tooltip
    // too, plus an 8-pixel margin.
    Rect shot(window.left, window.top, tip.right > window.right ? tip.right : window.right,
              tip.bottom > window.bottom ? tip.bottom : window.bottom);
    shot.right += 8;
    shot.bottom += 8;
    std::string path = gui::screenshotDir() + "/toolkit-panes.png";
    EXPECT_TRUE(gui::saveScreenPNG(shot, path)) << path;

    // The window is destroyed and its messages drained, then each sheet path is reset to an empty
    // string and the icons freed, so later tests do not see these sheets.
    top->destroy();
    gui::loop();
    for (unsigned int s : {16u, 24u, 32u})
        setDownloadedIconSheet(s, string());
    freeSpriteIcons();
}

} // namespace
