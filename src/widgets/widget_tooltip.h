// The tooltip window a widget offers for a text, and a line added to a
// tooltip already shown.
#pragma once

#include "base/string.h"

class IWindow;

IWindow* createWidgetTooltip(string const& text);
void appendTooltipText(IWindow* tooltip, string const& text);
