// Helpers of the toolkit's tests under Wine: running the message loop step
// (with the toolkit's filters) until the queue is empty or a condition holds,
// posted key input with modifier state, a top window of the tests' own class,
// and screenshots captured for checks and saved as PNG files.
#pragma once

#include <windows.h>

#include "uik/app.h"
#include "uik/window.h"

#include <functional>
#include <string>
#include <vector>

namespace gui {

// Runs processNextMessage while messages are queued; with a condition, keeps
// waiting for it up to the limit. Answers whether the condition held.
bool loop(std::function<bool()> until = nullptr, int limitMs = 3000);
// Runs the loop for a fixed time (to let timers fire).
void loopFor(int ms);

// Sets or clears the Ctrl and Shift states that GetKeyState reports.
void setModifiers(bool ctrl, bool shift);
// Posts a key press (WM_KEYDOWN) to the window.
void postKey(HWND hwnd, int vk);

// A top-level window of the tests' class that paints itself (and its
// lightweight children); its size follows computeSize of its one child, when
// it has one, plus nothing else.
class TestTop : public IWindow {
public:
    explicit TestTop(unsigned int style = WS_POPUP | WS_CLIPCHILDREN);
    void realize(IWindow* parent) override;
    bool isTopWindow() override { return true; }
    void layout() override;
    Point computeSize(int width, int height) override;

private:
    unsigned int m_style;
};

// A rectangle of the screen as captured: a test checks the very pixels it
// saves as its screenshot.
struct Picture {
    Rect screen;
    // Top-down rows of the rectangle's width.
    std::vector<COLORREF> pixels;
    // The colour at a screen point; CLR_INVALID outside the rectangle.
    COLORREF at(Point const& screenPoint) const;
};
Picture captureScreen(Rect const& screenRect);
// The window's rectangle, frame included.
Picture captureWindow(HWND hwnd);

// The folder of screenshots, made on first use.
std::string screenshotDir();
bool savePNG(Picture const& picture, std::string const& path);
// Copies a screen rectangle into a PNG file.
bool saveScreenPNG(Rect const& screenRect, std::string const& path);

} // namespace gui
