// The children of a pane window as the layout arithmetic's child list.
#include "uik/pane_window.h"

WindowChildren::WindowChildren(IWindow* pane, IBoundsContext* context) {
    for (IWindow* c = pane->getChild(nullptr); c; c = pane->getChild(c))
        m_children.push_back(WindowChild(c, context));
    // Pointers into the array only once it no longer grows.
    for (unsigned int i = 0; i < m_children.size(); ++i)
        m_list.push_back(&m_children[i]);
}
