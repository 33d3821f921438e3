// The widgets' context menus: a popup menu of items, tracked at a screen
// point; the chosen item's id comes back, 0 when the menu was dismissed.
#pragma once

#include "base/geometry.h"

class IWindow;

struct ContextMenuItem {
    unsigned int id;
    // Null for a separator.
    char const* text;
    bool enabled;
};

unsigned int trackContextMenu(IWindow* owner, Point const& screenPoint,
                              ContextMenuItem const* items, unsigned int count);
