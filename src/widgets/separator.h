// The separator: a two-pixel raised line, horizontal or vertical.
#pragma once

class IWindow;

// false: a horizontal line; true: a vertical one.
IWindow* createSeparator(bool vertical);
