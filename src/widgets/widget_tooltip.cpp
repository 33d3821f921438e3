// The tooltip window a widget offers (see widget_tooltip.h).
#include "widgets/widget_tooltip.h"

IWindow* createWidgetTooltip(string const&) {
    return nullptr;
}

void appendTooltipText(IWindow*, string const&) {}
