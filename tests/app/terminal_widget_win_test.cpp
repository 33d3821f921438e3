// The terminal widget in a plain window under Wine, driven by posted input:
// typing reaches the output listener, Shift+Page Up holds the view while
// output arrives, the wheel, drags both ways select the same cells, the
// context menu by posted keys with Copy, Copy Screen, Copy All and Paste
// through the clipboard, pixel samples of the cursor, bold on blue, reverse
// and the selection, sizing (a DPI change, an area smaller than a cell), and
// the screenshots terminal-96.png and terminal-144.png.
#include <windows.h>

#include "app/data_event.h"
#include "app/terminal_widget.h"
#include "uik/app.h"
#include "uik/dc.h"
#include "uik/dpi.h"
#include "uik/gdi.h"
#include "uik/keynav.h"
#include "widgets/scroll_bar.h"

#include "widgets/widget_gui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Collect : public EventListener {
public:
    void onEvent(IBase* event) override {
        string data = asDataEvent(event)->getData();
        bytes.append(data.c_str(), data.length());
        ++events;
    }
    std::string bytes;
    int events = 0;
};

class Count : public EventListener {
public:
    void onEvent(IBase*) override { ++count; }
    int count = 0;
};

// Keys posted to the menu's modal loop from a timer once it runs.
std::vector<int> g_menuKeys;
HWND g_menuOwner = nullptr;

void CALLBACK pressMenuKeys(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    for (int vk : g_menuKeys)
        wgui::postKey(g_menuOwner, vk);
}

std::wstring clipboardUnicode() {
    std::wstring text;
    if (!OpenClipboard(nullptr))
        return text;
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
        if (wchar_t const* chars = static_cast<wchar_t const*>(GlobalLock(block))) {
            text = chars;
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return text;
}

bool sameColor(COLORREF a, COLORREF b) {
    return (a & 0xFFFFFF) == (b & 0xFFFFFF);
}

class TerminalOnScreen : public ::testing::Test {
protected:
    // The program's key navigation runs, so the terminal must claim its keys.
    void SetUp() override {
        installKeyNavigation();
        wgui::setModifiers(false, false);
    }
    void TearDown() override {
        setMessageFilter(KeyNavigationFilter, nullptr);
        wgui::setModifiers(false, false);
        if (host)
            host->destroy();
        wgui::pump();
    }

    // With a neighbour, the host holds a second window that could take the
    // focus.
    void open(Rect const& screenRect, bool neighbour = false) {
        terminal = createTerminal();
        output = new Collect;
        resizes = new Count;
        terminal->setOutputListener(output);
        terminal->setResizeListener(resizes);
        host = new wgui::Host(screenRect);
        host->fillWithChild = true;
        host->add(terminal);
        if (neighbour)
            host->add(createTerminal());
        wgui::open(host);
        if (neighbour)
            host->getChild(terminal)->setBounds(nullptr, Rect(0, 400, 200, 420), 0);
        measureCell();
        // Growing from 24 rows put empty lines above the cursor: start from
        // the top of a cleared screen.
        feed("\x1b[H\x1b[2J");
        terminal->requestFocus();
        wgui::pump();
    }
    void open(bool neighbour = false) { open(Rect(40, 40, 700, 460), neighbour); }

    // The cell size the widget takes: font 0's metrics.
    void measureCell() {
        Reference<IFont> font(createFont(12, false, false, true, 0));
        Reference<IDC> dc(createScreenDC());
        dc->selectFont(font);
        TEXTMETRICA metrics;
        dc->getTextMetrics(&metrics);
        cw = metrics.tmAveCharWidth;
        ch = metrics.tmHeight;
    }

    HWND hwnd() { return host->getHandle(); }
    void feed(std::string const& bytes) {
        terminal->write(string(bytes.data(), static_cast<unsigned int>(bytes.size())));
        wgui::pump();
    }
    IScrollBar* bar() { return static_cast<IScrollBar*>(terminal->getChild(nullptr)); }
    Point cellPoint(int column, int row) { return Point(column * cw + 1, row * ch + 1); }
    void type(char const* text) {
        for (char const* c = text; *c; ++c)
            wgui::postChar(hwnd(), *c);
        wgui::pump();
    }
    void key(int vk, bool shift = false) {
        wgui::setModifiers(false, shift);
        wgui::postKey(hwnd(), vk);
        wgui::pump();
        wgui::setModifiers(false, false);
    }
    void drag(Point from, Point to) {
        wgui::postMouse(hwnd(), WM_LBUTTONDOWN, from, MK_LBUTTON);
        wgui::postMouse(hwnd(), WM_MOUSEMOVE, Point((from.x + to.x) / 2, from.y), MK_LBUTTON);
        wgui::postMouse(hwnd(), WM_MOUSEMOVE, to, MK_LBUTTON);
        wgui::postMouse(hwnd(), WM_LBUTTONUP, to, 0);
        wgui::pump();
    }
    // Opens the context menu and presses the keys in its loop.
    void menu(std::vector<int> keys) {
        g_menuKeys = keys;
        g_menuOwner = hwnd();
        SetTimer(nullptr, 0, 200, pressMenuKeys);
        Point at = cellPoint(10, 5);
        wgui::postMouse(hwnd(), WM_RBUTTONDOWN, at, MK_RBUTTON);
        wgui::postMouse(hwnd(), WM_RBUTTONUP, at);
        wgui::pump();
        wgui::pumpFor(100);
    }
    COLORREF pixel(Point const& pt) {
        UpdateWindow(hwnd());
        return wgui::pixelAt(hwnd(), pt);
    }

    Reference<wgui::Host> host;
    Reference<TerminalWidget> terminal;
    Reference<Collect> output;
    Reference<Count> resizes;
    int cw = 0;
    int ch = 0;
};

enum { DOWN = VK_DOWN, ENTER = VK_RETURN };

TEST_F(TerminalOnScreen, TypingReachesTheOutputListener) {
    open(true);
    ASSERT_GT(cw, 0);
    type("ls\r\t\x1b\x03");
    key(VK_UP);
    key(VK_F7);
    key(VK_UP, true); // Shift+Up moves the view only
    feed("\x1b[?1h");
    key(VK_UP);
    key(VK_INSERT);
    EXPECT_EQ("ls\r\t\x1b\x03\x1b[A\x1bOv\x1bOA", output->bytes);
    EXPECT_TRUE(terminal->hasFocus()) << "the arrows stay with the terminal";
    // A key's release transition sends nothing.
    PostMessageA(hwnd(), WM_CHAR, 'x', static_cast<LPARAM>(0xC0000001u));
    wgui::pump();
    EXPECT_EQ(std::string::npos, output->bytes.find('x'));
    // Esc, Enter and Tab belong to the terminal, not to the window navigation.
    key(VK_ESCAPE);
    key(VK_RETURN);
    key(VK_TAB);
    EXPECT_TRUE(IsWindow(hwnd()));
    EXPECT_TRUE(terminal->hasFocus());
}

// Keys with Alt are the system's: Alt and an arrow send nothing, and Alt+F4
// closes the window as in every program; F4 alone is still the host's.
TEST_F(TerminalOnScreen, AltKeysBelongToTheSystem) {
    open();
    key(VK_F4);
    EXPECT_EQ("\x1bOS", output->bytes);
    output->bytes.clear();
    HWND window = hwnd();
    auto altKey = [&](int vk) {
        UINT scan = MapVirtualKeyA(static_cast<UINT>(vk), 0);
        PostMessageA(window, WM_SYSKEYDOWN, static_cast<WPARAM>(vk),
                     static_cast<LPARAM>(1u | scan << 16 | KF_ALTDOWN << 16));
        wgui::pump();
    };
    for (int vk : {VK_UP, VK_LEFT, VK_HOME})
        altKey(vk);
    EXPECT_EQ("", output->bytes);
    ASSERT_TRUE(IsWindow(window));
    altKey(VK_F4);
    wgui::pump([&] { return !IsWindow(window); }, 2000);
    EXPECT_EQ("", output->bytes);
    EXPECT_FALSE(IsWindow(window)) << "Alt+F4 closes the window";
}

TEST_F(TerminalOnScreen, ShiftPageUpHoldsTheViewWhileOutputArrives) {
    open();
    std::string lines;
    for (int i = 0; i < 100; ++i)
        lines += "line " + std::to_string(i) + "\r\n";
    feed(lines);
    int rows = terminal->getRows();
    int bottom = bar()->getPosition();
    ASSERT_GT(bottom, rows);
    key(VK_PRIOR, true);
    EXPECT_EQ(bottom - rows, bar()->getPosition());
    feed("more\r\nand more\r\n");
    EXPECT_EQ(bottom - rows, bar()->getPosition()) << "output does not move a held view";
    type("q");
    EXPECT_EQ(bottom + 2, bar()->getPosition()) << "typing brings the view to the bottom";

    // The wheel: one notch away from the user shows the system's number of
    // older lines (three unless set otherwise).
    UINT perNotch = 3;
    SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &perNotch, 0);
    ASSERT_GT(perNotch, 0u);
    int notchLines = perNotch > static_cast<UINT>(rows) ? rows : static_cast<int>(perNotch);
    RECT window;
    GetWindowRect(hwnd(), &window);
    POINT centre = {window.left + 100, window.top + 100};
    int now = bar()->getPosition();
    PostMessageA(hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(centre.x, centre.y));
    wgui::pump();
    EXPECT_EQ(now - notchLines, bar()->getPosition());
    PostMessageA(hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)),
                 MAKELPARAM(centre.x, centre.y));
    wgui::pump();
    EXPECT_EQ(now, bar()->getPosition());
}

TEST_F(TerminalOnScreen, OutputRepaintsWhereAHeldViewShowsIt) {
    open();
    std::string lines;
    for (int i = 0; i < 60; ++i)
        lines += "line " + std::to_string(i) + "\r\n";
    feed(lines + "\x1b[6;1H");
    key(VK_UP, true); // one line up: visible row 5 shows on row 6
    feed("\x1b[44m  \x1b[0m");
    EXPECT_TRUE(sameColor(RGB(0, 0, 155), pixel(cellPoint(0, 6))));
}

TEST_F(TerminalOnScreen, DragsBothWaysCopyTheSameCells) {
    open();
    feed("first line\r\nsecond line\r\nthird line");
    drag(cellPoint(3, 0), cellPoint(4, 2));
    menu({DOWN, ENTER}); // Copy
    EXPECT_EQ("st line\r\nsecond line\r\nthir", wgui::clipboardText());
    wgui::putClipboard("other");
    drag(cellPoint(4, 2), cellPoint(3, 0));
    menu({DOWN, ENTER});
    EXPECT_EQ("st line\r\nsecond line\r\nthir", wgui::clipboardText());
}

TEST_F(TerminalOnScreen, MenuCopiesTheScreenAndAllAndPastes) {
    open();
    feed("one\r\n\x0elqk\x0f two");
    int rows = terminal->getRows();
    menu({DOWN, DOWN, DOWN, ENTER}); // Copy All
    std::string all = "one\r\n+-+ two\r\n";
    for (int r = 2; r < rows; ++r)
        all += "\r\n";
    EXPECT_EQ(all, wgui::clipboardText());
    EXPECT_EQ(std::wstring(L"one\r\n\u250C\u2500\u2510 two\r\n"), clipboardUnicode().substr(0, 14));

    menu({DOWN, DOWN, ENTER}); // Copy Screen: to the last full cell
    std::string screen = wgui::clipboardText();
    EXPECT_EQ(0u, screen.find("one\r\n+-+ two\r\n"));

    output->bytes.clear();
    wgui::putClipboard(std::string("echo\x04 hi", 8));
    menu({DOWN, DOWN, DOWN, DOWN, ENTER}); // Paste, past the separator
    EXPECT_EQ(std::string("echo\x04 hi", 8), output->bytes);
    key(VK_INSERT, true); // Shift+Insert pastes too
    EXPECT_EQ(std::string("echo\x04 hiecho\x04 hi", 16), output->bytes);
}

TEST_F(TerminalOnScreen, PixelsOfCursorBoldOnBlueReverseAndSelection) {
    open();
    // Row 0: bold on blue, reverse, plain; row 1: text to select; the cursor
    // ends past the end of row 2.
    feed("\x1b[1;44mAB\x1b[0m \x1b[7mCD\x1b[0m EF\r\nselect me\r\nxy");
    Point blue = cellPoint(0, 0), reverse = cellPoint(3, 0), plain = cellPoint(6, 0);
    EXPECT_TRUE(sameColor(RGB(0, 0, 155), pixel(blue)));
    EXPECT_TRUE(sameColor(RGB(0, 0, 0), pixel(reverse)));
    EXPECT_TRUE(sameColor(GetSysColor(COLOR_WINDOW), pixel(plain)));
    EXPECT_TRUE(sameColor(RGB(255, 130, 198), pixel(cellPoint(2, 2)))) << "the cursor block";
    // Bold on blue is drawn in the bright colour (palette 8).
    int grey = 0;
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < 2 * cw; ++x)
            grey += sameColor(RGB(85, 85, 85), pixel(Point(x, y))) ? 1 : 0;
    EXPECT_GT(grey, 0);

    drag(cellPoint(2, 1), cellPoint(12, 1));
    EXPECT_TRUE(sameColor(RGB(0, 0, 0), pixel(cellPoint(3, 1)))) << "selected text";
    EXPECT_TRUE(sameColor(RGB(0, 0, 0), pixel(cellPoint(10, 1)))) << "selected past the end";
    EXPECT_TRUE(sameColor(GetSysColor(COLOR_WINDOW), pixel(cellPoint(1, 1))));

    // The cursor over a character: the cursor colour behind it.
    feed("\x1b[D");
    EXPECT_TRUE(sameColor(RGB(255, 130, 198), pixel(cellPoint(1, 2))));
}

TEST_F(TerminalOnScreen, SizesFollowTheAreaAndTheDpi) {
    open();
    int rows = terminal->getRows(), columns = terminal->getColumns();
    int told = resizes->count;
    EXPECT_GT(told, 0);
    Rect bounds = terminal->getBounds();
    EXPECT_EQ(bounds.height() / ch, rows);

    // Smaller than one cell: the last size stays and nobody is told.
    terminal->setBounds(nullptr, Rect(0, 0, cw + 20, ch - 1), 0);
    EXPECT_EQ(rows, terminal->getRows());
    EXPECT_EQ(columns, terminal->getColumns());
    EXPECT_EQ(told, resizes->count);
    terminal->setBounds(nullptr, bounds, 0);
    EXPECT_EQ(rows, terminal->getRows());

    // A DPI change makes the fonts again: bigger cells, fewer rows.
    unsigned int saved = getDPI();
    RECT same;
    GetWindowRect(hwnd(), &same);
    SendMessageA(hwnd(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&same));
    wgui::pump();
    EXPECT_LT(terminal->getRows(), rows);
    setDPI(saved);
}

TEST(TerminalScreenshot, ColoursLineDrawingSelectionAndCursorAt96And144Dpi) {
    unsigned int saved = getDPI();
    for (unsigned int dpi : {96u, 144u}) {
        setDPI(dpi);
        Reference<TerminalWidget> terminal(createTerminal());
        Point size = terminal->computeSize(-1, -1);
        Reference<wgui::Host> host(new wgui::Host(Rect(Point(20, 20), size)));
        host->fillWithChild = true;
        host->add(terminal);
        wgui::open(host);
        std::string script = "\x1b[1mColours\x1b[0m:";
        for (int c = 0; c < 8; ++c)
            script += " \x1b[3" + std::to_string(c) + "m fg" + std::to_string(c) + "\x1b[0m";
        script += "\r\n        ";
        for (int c = 0; c < 8; ++c)
            script += " \x1b[4" + std::to_string(c) + "m bg" + std::to_string(c) + "\x1b[0m";
        script += "\r\n\x1b[1;44m bold on blue \x1b[0m \x1b[7m reverse \x1b[0m "
                  "\x1b[4munderline\x1b[0m \x1b[1;31mbold red\x1b[0m\r\n\r\n";
        std::string q12(12, 'q');
        script += "\x0el" + q12 + "q" + q12 + "k\x0f\r\n";
        script += "\x0ex\x0f line drawing: \x0e`afgjmnuv\x0f \x0ex\x0f\r\n";
        script += "\x0et" + q12 + "w" + q12 + "u\x0f\r\n";
        script += "\x0ex\x0f selected   \x0ex\x0f   text     \x0ex\x0f\r\n";
        script += "\x0em" + q12 + "v" + q12 + "j\x0f\r\n\r\n$ ";
        terminal->write(string(script.data(), static_cast<unsigned int>(script.size())));
        Reference<IFont> font(createFont(12, false, false, true, 0));
        Reference<IDC> dc(createScreenDC());
        dc->selectFont(font);
        TEXTMETRICA metrics;
        dc->getTextMetrics(&metrics);
        int cw = metrics.tmAveCharWidth, ch = metrics.tmHeight;
        HWND hwnd = host->getHandle();
        wgui::postMouse(hwnd, WM_LBUTTONDOWN, Point(2 * cw + 1, 7 * ch + 1), MK_LBUTTON);
        wgui::postMouse(hwnd, WM_MOUSEMOVE, Point(30 * cw + 1, 7 * ch + 1), MK_LBUTTON);
        wgui::postMouse(hwnd, WM_LBUTTONUP, Point(30 * cw + 1, 7 * ch + 1), 0);
        wgui::pump();
        wgui::pumpFor(50);
        std::string path = wgui::screenshotDir() + "/terminal-" + std::to_string(dpi) + ".png";
        EXPECT_TRUE(wgui::saveClientPNG(hwnd, path)) << path;
        host->destroy();
        wgui::pump();
    }
    setDPI(saved);
}

} // namespace
