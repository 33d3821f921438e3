// Helpers of the widget tests under Wine: running the message loop (with the
// toolkit's filters), posted mouse and key input with modifier state, a top
// window whose children the test places itself, and screenshots captured
// for checks and saved as PNG.
#pragma once

#include <windows.h>

#include "uik/window.h"

#include <functional>
#include <string>
#include <vector>

namespace wgui {

// Runs the queued messages through the loop step; with a condition, keeps
// waiting for it up to the limit. Answers whether the condition held.
bool pump(std::function<bool()> until = nullptr, int limitMs = 3000);
void pumpFor(int ms);

// Sets or clears the Ctrl and Shift states that GetKeyState reports.
void setModifiers(bool ctrl, bool shift);
void postKey(HWND hwnd, int vk, bool repeat = false);
void postKeyUp(HWND hwnd, int vk);
void postChar(HWND hwnd, char c);
// Mouse messages at a point in the window's client coordinates.
void postMouse(HWND hwnd, unsigned int msg, Point const& pt, unsigned int keys = 0);
void postClick(HWND hwnd, Point const& pt);

// A shown top-level window at a fixed place and size; the test adds the
// children and gives them their bounds.
class Host : public IWindow {
public:
    Host(Rect const& screenRect);
    void realize(IWindow* parent) override;
    bool isTopWindow() override { return true; }
    void layout() override;
    // When set, the one child fills the client area.
    bool fillWithChild = false;

private:
    Rect m_rect;
};

// Realises and shows the host and runs the loop until it has painted.
void open(Host* host);

// The screenshot folder of the build, made on first use.
std::string screenshotDir();

// Pixels as captured, so that a test checks the very picture it saves.
struct Picture {
    // Where it was taken: client or screen coordinates.
    Rect area;
    // Top-down rows of the area's width.
    std::vector<COLORREF> pixels;
    // The colour at a point of the area; CLR_INVALID outside it.
    COLORREF at(Point const& p) const;
};
// The window's client area (client coordinates), a rectangle of the screen,
// or the window's rectangle with its frame (screen coordinates).
Picture captureClient(HWND hwnd);
Picture captureScreen(Rect const& screenRect);
Picture captureWindow(HWND hwnd);
// As an 8-bit RGB PNG file.
bool savePNG(Picture const& picture, std::string const& path);
// The window's client area, or a rectangle of the screen, as an 8-bit RGB
// PNG file.
bool saveClientPNG(HWND hwnd, std::string const& path);
bool saveScreenPNG(Rect const& screenRect, std::string const& path);
// A top-level window with its frame, repainted and raised above other
// programs' windows on a shared display while it is taken, as the file name
// in the screenshot folder.
bool saveWindowScreenshot(HWND hwnd, std::string const& name);
// A rectangle of a drawing context (a composed picture, for instance).
bool saveDCPNG(HDC dc, Rect const& r, std::string const& path);
// The colour at a client point of the window.
COLORREF pixelAt(HWND hwnd, Point const& pt);

// Chooses the entry whose label (up to a tab) is given in the next popup
// menu that shows, as the user would with the keys; menuEntryChosen tells
// whether it was found. For a menu whose own loop runs inside a call
// (a context menu): arm it first, then make the menu show.
void chooseMenuEntry(std::string const& label);
bool menuEntryChosen();

// Places text on the clipboard and reads it back.
void putClipboard(std::string const& text);
std::string clipboardText();

// A top-level window of this process with the class and the title (null:
// any), as FindWindowA finds one; the other programs of a test run share
// the desktop, and a window of theirs is never this test's.
HWND findOwnWindow(char const* className, char const* title);

} // namespace wgui
