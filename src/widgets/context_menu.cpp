// The widgets' context menus (see context_menu.h), built on the toolkit's
// popup menus.
#include "widgets/context_menu.h"

#include "uik/menu.h"
#include "uik/window.h"

// Builds a fresh popup menu from the items in order, a null text giving a separator with that id,
// adds each disabled item and then disables it, and returns what tracking the menu at the screen
// point answers.
unsigned int trackContextMenu(IWindow* owner, Point const& screenPoint,
                              ContextMenuItem const* items, unsigned int count) {
    Reference<IMenu> menu(createPopupMenu());
    for (unsigned int i = 0; i < count; ++i) {
        if (!items[i].text) {
            menu->addSeparator(items[i].id);
            continue;
        }
        menu->addItem(items[i].id, items[i].text, false);
        if (!items[i].enabled)
            menu->enable(items[i].id, false);
    }
    return menu->track(owner, screenPoint);
}
