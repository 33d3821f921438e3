// Helpers of the widget tests under Wine (see widget_gui.h).
#include <windows.h>

#include "widget_gui.h"

#include "uik/app.h"

#include <zlib.h>

#include <cstdio>
#include <vector>

#ifndef TOLVEX_BINARY_DIR
#define TOLVEX_BINARY_DIR "."
#endif

namespace wgui {

// Each round first handles every queued message, then tests the condition. A null condition
// therefore returns true after one drain. Otherwise it waits for input and repeats until the
// condition holds or limitMs has passed.
bool pump(std::function<bool()> until, int limitMs) {
    DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        // PM_NOREMOVE only tests whether any message is queued; taking it is left to
        // processNextMessage.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
            processNextMessage();
        if (!until || until())
            return true;
        // Unsigned DWORD subtraction keeps the elapsed time right even when GetTickCount wraps
        // past its maximum.
        if (GetTickCount() - start > static_cast<DWORD>(limitMs))
            return false;
        // Sleeps until input arrives or 10 ms pass, so the condition is rechecked often without a
        // busy spin.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void pumpFor(int ms) {
    DWORD start = GetTickCount();
    // The limit is set 1000 ms above the wanted time, so the elapsed-time condition ends the wait.
    // For ms = 50 the limit is 1050.
    pump([&] { return GetTickCount() - start >= static_cast<DWORD>(ms); }, ms + 1000);
}

// The high bit 0x80 marks a key as down in this thread's keyboard state. The left-hand keys are
// mirrored so that checks of VK_LCONTROL or VK_LSHIFT agree; the right-hand keys keep their state.
void setModifiers(bool ctrl, bool shift) {
    BYTE state[256];
    GetKeyboardState(state);
    state[VK_CONTROL] = ctrl ? 0x80 : 0;
    state[VK_LCONTROL] = state[VK_CONTROL];
    state[VK_SHIFT] = shift ? 0x80 : 0;
    state[VK_LSHIFT] = state[VK_SHIFT];
    SetKeyboardState(state);
}

void postKey(HWND hwnd, int vk, bool repeat) {
    UINT scan = MapVirtualKeyA(static_cast<UINT>(vk), 0);
    // lParam carries a repeat count of 1 in the low word and the scan code from bit 16. For a
    // repeat, bit 30 is set to say the key was already down.
    LPARAM flags = static_cast<LPARAM>(1 | scan << 16 | (repeat ? 1u << 30 : 0u));
    PostMessageA(hwnd, WM_KEYDOWN, static_cast<WPARAM>(vk), flags);
}

void postKeyUp(HWND hwnd, int vk) {
    UINT scan = MapVirtualKeyA(static_cast<UINT>(vk), 0);
    // Bits 30 and 31 are both set, marking the key as previously down and now being released, as
    // WM_KEYUP expects.
    PostMessageA(hwnd, WM_KEYUP, static_cast<WPARAM>(vk),
                 static_cast<LPARAM>(1 | scan << 16 | 3u << 30));
}

void postChar(HWND hwnd, char c) {
    // Casting through unsigned char gives codes 128 to 255 for high characters instead of a
    // sign-extended wParam.
    PostMessageA(hwnd, WM_CHAR, static_cast<unsigned char>(c), 1);
}

void postMouse(HWND hwnd, unsigned int msg, Point const& pt, unsigned int keys) {
    // MAKELPARAM puts x in the low word and y in the high word; keys carries the MK_ button flags.
    PostMessageA(hwnd, msg, keys, MAKELPARAM(pt.x, pt.y));
}

void postClick(HWND hwnd, Point const& pt) {
    // The button-down reports the left button held; the button-up reports no buttons held.
    postMouse(hwnd, WM_LBUTTONDOWN, pt, MK_LBUTTON);
    postMouse(hwnd, WM_LBUTTONUP, pt, 0);
}

Host::Host(Rect const& screenRect) : m_rect(screenRect) {}

void Host::realize(IWindow*) {
    // The class is registered once per process, on the first realize of any Host.
    static bool registered = false;
    if (!registered) {
        registered = true;
        createWindowClass("widgettest_host", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS,
                          reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr, 0, 0);
    }
    // The bounds are stored before createWindow, which is given no rectangle of its own.
    getData()->bounds = m_rect;
    // WS_POPUP gives no caption or frame. WS_CLIPCHILDREN keeps the host's painting off its
    // children.
    createWindow(nullptr, "widgettest_host", WS_POPUP | WS_CLIPCHILDREN, 0, nullptr);
}

void Host::layout() {
    // Without fillWithChild, children keep the bounds the test gave them.
    if (!fillWithChild)
        return;
    if (IWindow* child = getChild(nullptr))
        child->setBounds(nullptr, getClientAreaBounds(), 0);
}

void open(Host* host) {
    // The pointer out of the way: a real mouse move over a test window
    // would mix with the posted input.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    host->create(nullptr);
    ShowWindow(host->getHandle(), SW_SHOWNORMAL);
    SetForegroundWindow(host->getHandle());
    host->layout();
    UpdateWindow(host->getHandle());
    pumpFor(50);
}

std::string screenshotDir() {
    std::string dir = std::string(TOLVEX_BINARY_DIR) + "/screenshots";
    // The result is ignored, so an existing folder is fine. CreateDirectoryA makes only the last
    // level, so the binary directory must exist.
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

namespace {

// Writes v big-endian, as PNG requires: 300 becomes 00 00 01 2C.
void put32(std::vector<unsigned char>& out, unsigned long v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(v >> shift));
}

// Appends one PNG chunk: data length, four-byte type, data, then a CRC. The CRC covers the type
// and data but not the length, which is why start marks the type.
void chunk(std::vector<unsigned char>& out, char const* type,
           std::vector<unsigned char> const& data) {
    put32(out, static_cast<unsigned long>(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32(0, &out[start], static_cast<uInt>(out.size() - start)));
}

} // namespace

namespace {

// A rectangle of a device context; the picture's area is the rectangle.
Picture capture(HDC source, Rect const& r) {
    Picture picture;
    int w = r.width(), h = r.height();
    // An empty rectangle yields a picture with no pixels, which savePNG refuses.
    if (w <= 0 || h <= 0)
        return picture;
    HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    // A negative height makes the DIB top-down, so its first row is the top, matching the order of
    // pixels.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    // At 32 bits each pixel takes four bytes (blue, green, red, unused), so rows need no padding.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, w, h, source, r.left, r.top, SRCCOPY);
    // Ensures the BitBlt has finished before the bits are read.
    GdiFlush();
    picture.area = r;
    picture.pixels.reserve(static_cast<size_t>(w) * h);
    unsigned char const* p = static_cast<unsigned char const*>(bits);
    for (int i = 0; i < w * h; ++i, p += 4)
        picture.pixels.push_back(RGB(p[2], p[1], p[0]));
    // The old bitmap is selected back before the DIB is deleted, because a bitmap still selected
    // into a DC cannot be deleted.
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    return picture;
}

} // namespace

COLORREF Picture::at(Point const& p) const {
    if (!area.includes(p))
        return CLR_INVALID;
    // Row-major index. For an area with left 10, top 20 and width 4, the point (12,22) gives 2*4+2
    // = 10.
    return pixels[static_cast<size_t>(p.y - area.top) * area.width() + (p.x - area.left)];
}

Picture captureClient(HWND hwnd) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    HDC window = GetDC(hwnd);
    // The client rectangle starts at 0,0, so right and bottom are its width and height.
    Picture picture = capture(window, Rect(0, 0, rc.right, rc.bottom));
    ReleaseDC(hwnd, window);
    return picture;
}

Picture captureScreen(Rect const& screenRect) {
    HDC screen = GetDC(nullptr);
    Picture picture = capture(screen, screenRect);
    ReleaseDC(nullptr, screen);
    return picture;
}

Picture captureWindow(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    return captureScreen(Rect(r.left, r.top, r.right, r.bottom));
}

// An 8-bit RGB PNG file.
bool savePNG(Picture const& picture, std::string const& path) {
    int w = picture.area.width(), h = picture.area.height();
    if (picture.pixels.empty())
        return false;
    std::vector<unsigned char> raw;
    // Each row is one filter byte plus three bytes per pixel: width 4 and height 2 give 2*(12+1) =
    // 26 bytes.
    raw.reserve(static_cast<size_t>(w * 3 + 1) * h);
    for (int y = 0; y < h; ++y) {
        // Filter type 0 stores the row's bytes unchanged.
        raw.push_back(0);
        for (int x = 0; x < w; ++x) {
            COLORREF c = picture.pixels[static_cast<size_t>(y) * w + x];
            raw.insert(raw.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
        }
    }
    // compressBound is zlib's worst-case size. compress then replaces packedSize with the real
    // length, used by the resize below.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size())) != Z_OK)
        return false;
    packed.resize(packedSize);
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    put32(header, static_cast<unsigned long>(w));
    put32(header, static_cast<unsigned long>(h));
    // Bit depth 8, colour type 2 (RGB), default compression and filter, no interlace.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", {});
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(png.data(), png.size(), 1, f) == 1;
    // fclose is checked as well, since buffered data may fail to write only on close.
    return std::fclose(f) == 0 && ok;
}

bool saveClientPNG(HWND hwnd, std::string const& path) {
    return savePNG(captureClient(hwnd), path);
}

bool saveScreenPNG(Rect const& screenRect, std::string const& path) {
    return savePNG(captureScreen(screenRect), path);
}

bool saveWindowScreenshot(HWND hwnd, std::string const& name) {
    // A screen capture copies whatever lies on top, so the window is raised without taking focus.
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    pumpFor(300);
    RECT r;
    GetWindowRect(hwnd, &r);
    bool saved =
        saveScreenPNG(Rect(r.left, r.top, r.right, r.bottom), screenshotDir() + "/" + name);
    // Topmost is dropped again whether or not the save worked.
    SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return saved;
}

bool saveDCPNG(HDC dc, Rect const& r, std::string const& path) {
    return savePNG(capture(dc, r), path);
}

COLORREF pixelAt(HWND hwnd, Point const& pt) {
    HDC dc = GetDC(hwnd);
    COLORREF c = GetPixel(dc, pt.x, pt.y);
    ReleaseDC(hwnd, dc);
    return c;
}

namespace {

// Shared by chooseMenuEntry and the timer callback: the wanted label, whether it was found, the
// running timer's id (0 when none) and the callbacks so far.
struct MenuChoice {
    std::string label;
    bool chosen = false;
    UINT_PTR timer = 0;
    int ticks = 0;
};
MenuChoice g_menuChoice;

// At 50 ms per tick, the search gives up after about five seconds.
int const kMenuChoiceTicks = 100;

void endMenuChoice() {
    KillTimer(nullptr, g_menuChoice.timer);
    g_menuChoice.timer = 0;
}

// Each step down the menu passes one entry that is no separator.
void CALLBACK chooseWhenShown(HWND, UINT, UINT_PTR, DWORD) {
    if (++g_menuChoice.ticks > kMenuChoiceTicks) {
        endMenuChoice();
        return;
    }
    // "#32768" is the system class of popup menus; MN_GETHMENU asks such a window for its menu.
    HWND popup = FindWindowA("#32768", nullptr);
    HMENU menu = popup && IsWindowVisible(popup)
                     ? reinterpret_cast<HMENU>(SendMessageA(popup, 0x01E1 /* MN_GETHMENU */, 0, 0))
                     : nullptr;
    if (!menu)
        return;
    // The timer stops at the first visible menu, whether or not the label is in it.
    endMenuChoice();
    // steps counts non-separator entries up to and including the match. For "Cut", a separator,
    // then "Paste", choosing "Paste" posts two down keys and then Enter.
    int steps = 0;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[128] = "";
        GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
        if (!(GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR))
            ++steps;
        std::string label(text);
        // Only the text before a tab is compared, so "Copy\tCtrl+C" matches "Copy".
        if (label.substr(0, label.find('\t')) != g_menuChoice.label)
            continue;
        for (int k = 0; k < steps; ++k)
            PostMessageA(popup, WM_KEYDOWN, VK_DOWN, 0);
        PostMessageA(popup, WM_KEYDOWN, VK_RETURN, 0);
        g_menuChoice.chosen = true;
        return;
    }
    // With no matching entry the menu is closed, and chosen stays false.
    PostMessageA(popup, WM_KEYDOWN, VK_ESCAPE, 0);
}

} // namespace

void chooseMenuEntry(std::string const& label) {
    endMenuChoice();
    g_menuChoice.label = label;
    g_menuChoice.chosen = false;
    g_menuChoice.ticks = 0;
    // A thread timer with no window runs only while some loop dispatches its WM_TIMER, such as
    // pump or a menu's own modal loop.
    g_menuChoice.timer = SetTimer(nullptr, 0, 50, chooseWhenShown);
}

bool menuEntryChosen() {
    return g_menuChoice.chosen;
}

void putClipboard(std::string const& text) {
    if (!OpenClipboard(nullptr))
        return;
    EmptyClipboard();
    // One extra byte holds the terminating zero that CF_TEXT needs. Once passed to
    // SetClipboardData, the block belongs to the clipboard.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    char* bytes = static_cast<char*>(GlobalLock(block));
    memcpy(bytes, text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
}

std::string clipboardText() {
    std::string text;
    if (!OpenClipboard(nullptr))
        return text;
    HANDLE block = GetClipboardData(CF_TEXT);
    if (block) {
        char const* bytes = static_cast<char const*>(GlobalLock(block));
        if (bytes)
            text = bytes;
        GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
}

HWND findOwnWindow(char const* className, char const* title) {
    // With a null parent, each call searches the top-level windows after w that match the class
    // and title.
    for (HWND w = FindWindowExA(nullptr, nullptr, className, title); w;
         w = FindWindowExA(nullptr, w, className, title)) {
        DWORD process = 0;
        GetWindowThreadProcessId(w, &process);
        if (process == GetCurrentProcessId())
            return w;
    }
    return nullptr;
}

} // namespace wgui
