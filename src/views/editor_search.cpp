// The editor search (see editor_search.h).
#include "views/editor_search.h"

#include "uik/window.h"
#include "widgets/combo_box.h"
#include "widgets/text_edit.h"

// Depth first: the window itself, then each child's tree in getChild order. It returns the first
// window accepted, or null when none is.
IWindow* findInTree(IWindow* window, bool (*accept)(IWindow*)) {
    if (accept(window))
        return window;
    for (IWindow* child = window->getChild(nullptr); child; child = window->getChild(child))
        if (IWindow* found = findInTree(child, accept))
            return found;
    return nullptr;
}

bool isEditor(IWindow* window) {
    return window->cast(ITextEdit::ID) || window->cast(IComboBox::ID);
}
