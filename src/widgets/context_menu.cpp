// The widgets' context menus (see context_menu.h).
#include <windows.h>

#include "widgets/context_menu.h"

#include "uik/window.h"

unsigned int trackContextMenu(IWindow* owner, Point const& screenPoint,
                              ContextMenuItem const* items, unsigned int count) {
    if (!owner || !owner->isRealized())
        return 0;
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return 0;
    for (unsigned int i = 0; i < count; ++i) {
        if (!items[i].text) {
            AppendMenuA(menu, MF_SEPARATOR, items[i].id, nullptr);
            continue;
        }
        AppendMenuA(menu, MF_STRING | (items[i].enabled ? MF_ENABLED : MF_GRAYED), items[i].id,
                    items[i].text);
    }
    unsigned int chosen = static_cast<unsigned int>(
        TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_VERTICAL, screenPoint.x, screenPoint.y,
                         owner->getHandle(), nullptr));
    DestroyMenu(menu);
    return chosen;
}
