// What the widgets share for measuring and drawing: the insets of the text
// fields, text measurements on a window's drawing context in a given font,
// and the sunken frame that edits, static boxes and num bars draw.
#pragma once

#include "base/geometry.h"
#include "base/string.h"
#include "base/vector.h"

class IDC;
class IFont;
class IWindow;

// With e = emsToPixels(0.1): left e + 2, top e + 1, right e + 2, bottom e + 2.
Insets editInsets();

// Measurements in the font on the window's drawing context (the screen's
// while the window is not realised); zeros when no context can be had.
Point textExtent(IWindow* window, IFont* font, string const& text);
// The cumulative widths of the text's characters.
void textExtents(IWindow* window, IFont* font, string const& text, vector<int>& widths);
int fontHeight(IWindow* window, IFont* font);
int charWidth(IWindow* window, IFont* font, char c);
// What a one-line box shows in the default GUI font: widthInChars "W"s when
// that is above 0, else the text (an empty one measured as "X").
Point boxTextExtent(IWindow* window, unsigned int widthInChars, string const& text);
// The width of count average characters of the font: the letters a to z
// and A to Z measured together, shared out and multiplied by count.
int averageCharsWidth(IWindow* window, IFont* font, unsigned int count);
// The columns (of "W", as text fields count them) a field needs to show
// chars average characters of the default GUI font, at least columns and
// at most what half the screen's width holds.
unsigned int columnsForChars(unsigned int columns, unsigned int chars);
// The text cut with an end ellipsis to fit the width.
string ellipsize(IWindow* window, IFont* font, string const& text, int width);

// The selected font's tmHeight.
int fontHeight(IDC* dc);

// The sunken frame of the text fields: the right and bottom edges in the
// button highlight colour, then the outline of the rectangle one pixel
// smaller at the right and bottom in the button shadow colour.
void drawSunkenFrame(IDC* dc, Rect const& r);
