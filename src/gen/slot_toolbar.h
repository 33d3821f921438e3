// The toolbar slot: a row of buttons in an object form, one per child (the
// command and context-menu slots). A child's button id is its position
// among the children, so a child that adds no button leaves a gap; children
// of kinds that make no buttons add none.
#pragma once

#include "base/vector.h"
#include "gen/slot.h"

class SToolbar : public Slot {
public:
    SToolbar() : m_handedOver(false) {}
    // The children belong to the type once the toolbar realized.
    ~SToolbar() override;
    bool add(Slot* child) override;
    // Hands the children to the type.
    void realize(SlotMaster* master) override;
    // The toolbar and its buttons; the children's views are recorded and
    // added as rows (without widgets of their own) before the toolbar's.
    IView* createView(IObjectPane* pane, void* record, bool readOnly, Views& views) override;
    using Slot::createView;

    // The common keys and "c".
    void setup(JSNode* node);
    vector<Slot*> const& children() const { return m_children; }

private:
    vector<Slot*> m_children;
    bool m_handedOver;
};

SToolbar* stoolbar();
Slot* toolbarFromNode(JSNode* node);
