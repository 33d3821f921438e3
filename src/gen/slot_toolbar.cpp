// The toolbar slot.
#include "gen/slot_toolbar.h"

#include "gen/field_factory.h"
#include "gen/jsnode.h"
#include "gen/keyword.h"
#include "gen/slot_factory.h"
#include "gen/views.h"
#include "objwin/object_pane.h"

// Before realize the toolbar owns its children; after it, deleting them here would free slots the
// master took over.
SToolbar::~SToolbar() {
    if (!m_handedOver)
        for (Slot* child : m_children)
            delete child;
}

bool SToolbar::add(Slot* child) {
    m_children.push_back(child);
    return true;
}

void SToolbar::setup(JSNode* node) {
    Slot::setup(node);
    // Each "c" child list is appended, in order, after children already added; a null node reads
    // only the common keys.
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next)
        if (child->key && keyIs(child->key, "c"))
            readChildList(child, m_children);
}

void SToolbar::realize(SlotMaster* master) {
    // Set first: from here on the destructor leaves the children to the master.
    m_handedOver = true;
    for (Slot* child : m_children)
        master->addChild(this, child);
}

IView* SToolbar::createView(IObjectPane* pane, void* record, bool, Views& views) {
    IToolbar* toolbar = fieldToolbar();
    IView* view = fieldToolbarView(toolbar);
    if (!view)
        return nullptr;
    views.add(this, view);
    for (unsigned int i = 0; i < m_children.size(); ++i) {
        Slot* child = m_children[i];
        // The index is passed, not a count of buttons made: if child 1 makes no button, child 2
        // still gets position 2.
        IView* button = child->addToToolbar(pane, record, toolbar, static_cast<int>(i));
        if (!button)
            continue;
        pane->addView(child->name(), button, string());
        views.add(child, button);
    }
    return view;
}

SToolbar* stoolbar() {
    return new SToolbar();
}

Slot* toolbarFromNode(JSNode* node) {
    return fromNode(stoolbar(), node);
}
