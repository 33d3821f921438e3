// Helpers of the toolkit's tests under Wine.
#include <windows.h>

#include "gui_support.h"

#include <zlib.h>

#include <cstdio>
#include <vector>

#ifndef TOLVEX_BINARY_DIR
#define TOLVEX_BINARY_DIR "."
#endif

namespace gui {

bool loop(std::function<bool()> until, int limitMs) {
    DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
            processNextMessage();
        if (!until || until())
            return true;
        if (GetTickCount() - start > static_cast<DWORD>(limitMs))
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void loopFor(int ms) {
    DWORD start = GetTickCount();
    loop([&] { return GetTickCount() - start >= static_cast<DWORD>(ms); }, ms + 1000);
}

void setModifiers(bool ctrl, bool shift) {
    BYTE state[256];
    GetKeyboardState(state);
    state[VK_CONTROL] = ctrl ? 0x80 : 0;
    state[VK_LCONTROL] = state[VK_CONTROL];
    state[VK_SHIFT] = shift ? 0x80 : 0;
    state[VK_LSHIFT] = state[VK_SHIFT];
    SetKeyboardState(state);
}

void postKey(HWND hwnd, int vk) {
    UINT scan = MapVirtualKeyA(static_cast<UINT>(vk), 0);
    PostMessageA(hwnd, WM_KEYDOWN, static_cast<WPARAM>(vk), static_cast<LPARAM>(1 | scan << 16));
}

TestTop::TestTop(unsigned int style) : m_style(style) {}

void TestTop::realize(IWindow*) {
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
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

namespace {

void put32(std::vector<unsigned char>& out, unsigned long v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(v >> shift));
}

void chunk(std::vector<unsigned char>& out, char const* type,
           std::vector<unsigned char> const& data) {
    put32(out, static_cast<unsigned long>(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    unsigned long crc = crc32(0, &out[start], static_cast<uInt>(out.size() - start));
    put32(out, crc);
}

} // namespace

bool saveScreenPNG(Rect const& r, std::string const& path) {
    int w = r.width(), h = r.height();
    if (w <= 0 || h <= 0)
        return false;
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
    GdiFlush();

    std::vector<unsigned char> raw;
    raw.reserve(static_cast<size_t>(h) * (w * 3 + 1));
    unsigned char const* p = static_cast<unsigned char const*>(bits);
    for (int y = 0; y < h; ++y) {
        raw.push_back(0); // filter: none
        for (int x = 0; x < w; ++x, p += 4) {
            raw.push_back(p[2]);
            raw.push_back(p[1]);
            raw.push_back(p[0]);
        }
    }
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size())) != Z_OK)
        return false;
    packed.resize(packedSize);
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    put32(header, static_cast<unsigned long>(w));
    put32(header, static_cast<unsigned long>(h));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", {});
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(png.data(), png.size(), 1, f) == 1;
    return std::fclose(f) == 0 && ok;
}

} // namespace gui
