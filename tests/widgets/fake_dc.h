// A drawing context for native tests of painting code: the IDC calls that
// columns make are recorded here instead of reaching GDI. Text is measured
// as FAKE_CHAR_WIDTH pixels a byte and FAKE_TEXT_HEIGHT pixels high; brushes
// remember their colour; tooltips remember their text.
#pragma once

#include "base/geometry.h"
#include "base/string.h"
#include "uik/dc.h"

#include <string>
#include <vector>

int const FAKE_CHAR_WIDTH = 6;
int const FAKE_TEXT_HEIGHT = 13;

struct FakeFill {
    Rect rect;
    Color color;
};

struct FakeText {
    int x;
    int y;
    std::string text;
    // The width given to an ellipsizing draw, -1 for a plain text out.
    int width;
    Color color;
};

struct FakeCanvas {
    std::vector<FakeFill> fills;
    std::vector<FakeText> texts;
    std::vector<std::string> tooltips;
    IFont* font = nullptr;
    Color textColor;
};

// The record of everything drawn since the last reset.
FakeCanvas& fakeCanvas();
void resetFakeCanvas();
// A new context over the canvas (count 0).
IDC* createFakeDC();
