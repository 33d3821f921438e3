// Helpers of the toolkit's tests under Wine.
#include <windows.h>

#include "gui_support.h"

#include "uik/png_fixtures.h"

#include <filesystem>

#ifndef TOLVEX_BINARY_DIR
#define TOLVEX_BINARY_DIR "."
#endif

namespace gui {

// PeekMessageA only looks; processNextMessage takes and handles each message, so the toolkit's
// filters see them. The condition is checked only once the queue is empty, and without one the
// first empty queue ends the loop.
bool loop(std::function<bool()> until, int limitMs) {
    DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
            processNextMessage();
        if (!until || until())
            return true;
        // The unsigned subtraction of tick counts stays right even when GetTickCount wraps.
        if (GetTickCount() - start > static_cast<DWORD>(limitMs))
            return false;
        // Sleeps up to 10 ms or until input arrives, so waiting does not spin.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void loopFor(int ms) {
    DWORD start = GetTickCount();
    // The limit is a second past the wanted time, so it is the condition, not the limit, that ends
    // the loop.
    loop([&] { return GetTickCount() - start >= static_cast<DWORD>(ms); }, ms + 1000);
}

void setModifiers(bool ctrl, bool shift) {
    BYTE state[256];
    GetKeyboardState(state);
    // Bit 0x80 marks a key as down; the left-hand keys are set alike because GetKeyState may be
    // asked for either. The state is the calling thread's.
    state[VK_CONTROL] = ctrl ? 0x80 : 0;
    state[VK_LCONTROL] = state[VK_CONTROL];
    state[VK_SHIFT] = shift ? 0x80 : 0;
    state[VK_LSHIFT] = state[VK_SHIFT];
    SetKeyboardState(state);
}

void postKey(HWND hwnd, int vk) {
    UINT scan = MapVirtualKeyA(static_cast<UINT>(vk), 0);
    // Bits 0 to 15 of lParam carry a repeat count of 1 and bits 16 to 23 the scan code from
    // MapVirtualKeyA.
    PostMessageA(hwnd, WM_KEYDOWN, static_cast<WPARAM>(vk), static_cast<LPARAM>(1 | scan << 16));
}

TestTop::TestTop(unsigned int style) : m_style(style) {}

void TestTop::realize(IWindow*) {
    // The class is registered once per process; later top windows reuse it.
    static bool registered = false;
    if (!registered) {
        registered = true;
        createWindowClass("uiktest_gui_top", CS_HREDRAW | CS_VREDRAW,
                          reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr, 0, 0);
    }
    createWindow(nullptr, "uiktest_gui_top", m_style, 0, nullptr);
}

void TestTop::layout() {
    if (IWindow* child = getChild(nullptr))
        child->setBounds(nullptr, getClientAreaBounds(), 0);
}

Point TestTop::computeSize(int width, int height) {
    IWindow* child = getChild(nullptr);
    return clientAreaToFrame(child ? child->computeSize(width, height) : Point(0, 0));
}

std::string screenshotDir() {
    std::string dir = std::string(TOLVEX_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(dir);
    return dir;
}

COLORREF Picture::at(Point const& p) const {
    if (!screen.includes(p))
        return CLR_INVALID;
    // Rows follow each other at the rectangle's width: with left 10, top 20 and width 100, point
    // (15, 22) is pixel 2 * 100 + 5 = 205.
    return pixels[static_cast<size_t>(p.y - screen.top) * screen.width() + (p.x - screen.left)];
}

Picture captureScreen(Rect const& r) {
    Picture picture;
    int w = r.width(), h = r.height();
    if (w <= 0 || h <= 0)
        return picture;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    // Makes sure the copy has reached the DIB before its bits are read.
    GdiFlush();
    picture.screen = r;
    picture.pixels.reserve(static_cast<size_t>(w) * h);
    unsigned char const* p = static_cast<unsigned char const*>(bits);
    for (int i = 0; i < w * h; ++i, p += 4)
        picture.pixels.push_back(RGB(p[2], p[1], p[0]));
    // The old bitmap goes back into the memory DC before the DIB is deleted, since a bitmap still
    // selected cannot be deleted.
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return picture;
}

Picture captureWindow(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    return captureScreen(Rect(r.left, r.top, r.right, r.bottom));
}

bool savePNG(Picture const& picture, std::string const& path) {
    // An empty capture, such as one of a zero-size rectangle, writes no file.
    if (picture.pixels.empty())
        return false;
    pngtest::Bytes rgba;
    rgba.reserve(picture.pixels.size() * 4);
    for (COLORREF c : picture.pixels)
        rgba.insert(rgba.end(), {GetRValue(c), GetGValue(c), GetBValue(c), 255});
    return pngtest::writeFile(
        path, pngtest::encodePNG(rgba, static_cast<unsigned int>(picture.screen.width()),
                                 static_cast<unsigned int>(picture.screen.height())));
}

bool saveScreenPNG(Rect const& r, std::string const& path) {
    return savePNG(captureScreen(r), path);
}

} // namespace gui
