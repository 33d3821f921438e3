// The toggle slot's descriptor reading and its form row.
#include "gen/slot_toggle.h"

#include "views/view.h"
#include "gen/jsnode.h"
#include "gen/toggle_view.h"
#include "gen/views.h"
#include "objwin/object_pane.h"

// A missing "id" keeps the first position at 0. A missing or non-array "modes" stops reading and
// keeps any modes set through add; modes that are read are appended after those.
void SToggle::setup(JSNode* node) {
    Slot::setup(node);
    if (JSNode* id = node->child("id"))
        m_firstPosition = id->getU32(0);
    JSNode* modes = node->child("modes");
    if (!modes || modes->type != JSNode::ARRAY)
        return;
    for (JSNode* mode = modes->firstChild(); mode; mode = mode->next)
        if (mode->type == JSNode::STRING)
            m_modes.push_back(string(mode->value.text));
}

SToggle& SToggle::add(char const* mode) {
    // A null mode is kept as an empty name, so each call adds exactly one mode.
    m_modes.push_back(string(mode ? mode : ""));
    return *this;
}

void SToggle::addView(IObjectPane* pane, void*, bool, Views& views) {
    IView* view = toggleView(name(), pane, m_modes, m_firstPosition);
    // Without a view nothing is recorded, and nothing is added to the pane.
    if (!view)
        return;
    Reference<IView> hold(view);
    views.add(this, view);
    pane->addView(name(), view, string());
    addViewSettings(pane, view);
}

SToggle* stoggle(char const* name) {
    return named(new SToggle(), name);
}

Slot* toggleFromNode(JSNode* node) {
    return fromNode(stoggle(nullptr), node);
}
